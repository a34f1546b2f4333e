/*
 * Builds and merges the key/value lists that requests carry as headers and form fields, and turns
 * status codes into text for people to read. Flat string lists are paired up first and then
 * appended through the same path as ready-made pairs. Appending keeps the order and any repeated
 * keys, so nothing here overrides an earlier value.
 */
#include "net/RequestTypes.h"

namespace Base::Networking::HTTP {

std::vector<Parameter> Parameter::New(const std::vector<std::string>& values) {
  std::vector<Parameter> out;
  // Testing i + 1 keeps the second read inside the list: {"a", "1", "b"} yields only a=1, and an
  // empty list yields nothing.
  for (size_t i = 0; i + 1 < values.size(); i += 2) out.push_back({values[i], values[i + 1]});
  return out;
}

void Parameter::Add(std::vector<Parameter>& current, const std::vector<std::string>& values) {
  Add(current, New(values));
}

// The addition must be a different list from current, since a vector cannot insert a range of its
// own elements.
void Parameter::Add(std::vector<Parameter>& current, const std::vector<Parameter>& addition) {
  current.insert(current.end(), addition.begin(), addition.end());
}

std::string ToString(Status s) {
  // Switches on the number because several members share one: Ambiguous and MultipleChoices are
  // both 300, and a second label for 300 would not compile. RedirectKeepVerb therefore prints as
  // TemporaryRedirect.
  switch (static_cast<int>(s)) {
    case -1: return "errorKyvo";
    case 0: return "unknown";
    case 100: return "Continue";
    case 101: return "SwitchingProtocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "NonAuthoritativeInformation";
    case 204: return "NoContent";
    case 205: return "ResetContent";
    case 206: return "PartialContent";
    case 300: return "MultipleChoices";
    case 301: return "MovedPermanently";
    case 302: return "Found";
    case 303: return "SeeOther";
    case 304: return "NotModified";
    case 305: return "UseProxy";
    case 306: return "Unused";
    case 307: return "TemporaryRedirect";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 402: return "PaymentRequired";
    case 403: return "Forbidden";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 406: return "NotAcceptable";
    case 407: return "ProxyAuthenticationRequired";
    case 408: return "RequestTimeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "LengthRequired";
    case 412: return "PreconditionFailed";
    case 413: return "RequestEntityTooLarge";
    case 414: return "RequestUriTooLong";
    case 415: return "UnsupportedMediaType";
    case 416: return "RequestedRangeNotSatisfiable";
    case 417: return "ExpectationFailed";
    case 426: return "UpgradeRequired";
    case 429: return "TooManyRequests";
    case 500: return "InternalServerError";
    case 501: return "NotImplemented";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    case 504: return "GatewayTimeout";
    case 505: return "HttpVersionNotSupported";
  }
  // Any other code stays readable as digits, so 418 gives "418".
  return std::to_string(static_cast<int>(s));
}

}  // namespace Base::Networking::HTTP
