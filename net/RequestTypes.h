#pragma once
// The records every backend request carries: parameters, arguments, controls, statuses and the
// callback types of the request layer.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Http.h"

namespace Base::Networking::HTTP {

struct Parameter {
  std::string Key;
  std::string Value;

  // Pairs the strings in order; an unpaired last string is ignored.
  static std::vector<Parameter> New(const std::vector<std::string>& values);
  static void Add(std::vector<Parameter>& current, const std::vector<std::string>& values);
  // Add(headers, {"Asset-name", id, "Asset-platform", platform}): pairs of strings.
  static void Add(std::vector<Parameter>& current, std::initializer_list<std::string> values) {
    Add(current, std::vector<std::string>(values));
  }
  static void Add(std::vector<Parameter>& current, const std::vector<Parameter>& addition);
};

struct Arguments {
  std::vector<Parameter> Header;
  std::vector<Parameter> Body;
  static std::shared_ptr<Arguments> Default() { return std::make_shared<Arguments>(); }
};

// Shared by every retry of one logical request.
struct Controls {
  int RetryCount = 3;
  float Timeout = 5;
  bool Abort = false;
  static std::shared_ptr<Controls> Default() { return std::make_shared<Controls>(); }
};

// The HTTP status of a finished request; errorKyvo when no response was obtained.
enum class Status : int {
  errorKyvo = -1,
  unknown = 0,
  Continue = 100,
  SwitchingProtocols = 101,
  OK = 200,
  Created = 201,
  Accepted = 202,
  NonAuthoritativeInformation = 203,
  NoContent = 204,
  ResetContent = 205,
  PartialContent = 206,
  Ambiguous = 300,
  MultipleChoices = 300,
  Moved = 301,
  MovedPermanently = 301,
  Found = 302,
  Redirect = 302,
  RedirectMethod = 303,
  SeeOther = 303,
  NotModified = 304,
  UseProxy = 305,
  Unused = 306,
  RedirectKeepVerb = 307,
  TemporaryRedirect = 307,
  BadRequest = 400,
  Unauthorized = 401,
  PaymentRequired = 402,
  Forbidden = 403,
  NotFound = 404,
  MethodNotAllowed = 405,
  NotAcceptable = 406,
  ProxyAuthenticationRequired = 407,
  RequestTimeout = 408,
  Conflict = 409,
  Gone = 410,
  LengthRequired = 411,
  PreconditionFailed = 412,
  RequestEntityTooLarge = 413,
  RequestUriTooLong = 414,
  UnsupportedMediaType = 415,
  RequestedRangeNotSatisfiable = 416,
  ExpectationFailed = 417,
  UpgradeRequired = 426,
  TooManyRequests = 429,
  InternalServerError = 500,
  NotImplemented = 501,
  BadGateway = 502,
  ServiceUnavailable = 503,
  GatewayTimeout = 504,
  HttpVersionNotSupported = 505,
};

// The member's name, or the number for a code outside the list.
std::string ToString(Status s);
inline int Code(Status s) { return static_cast<int>(s); }

using Headers = engine::HttpHeaders;
using Body = std::vector<uint8_t>;
using RequestResponse = std::function<void(const Body& body, const Headers& headers, Status status)>;
using RequestProgress = std::function<void(float t)>;

}  // namespace Base::Networking::HTTP
