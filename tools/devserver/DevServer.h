#pragma once
// The development backend: serves a content folder over HTTP on loopback and answers every request
// the showroom client makes (session, media and bundles with checksum revalidation, showroom
// manifests, binder, passcode, enquiry mail, remote configuration). Faults (statuses, 429 storms,
// stalls, slow or cut bodies, dropped connections) can be switched on per path prefix for tests.
//
// Tests start it in-process on an ephemeral port:
//   devserver::DevServer server({.contentDir = dir});
//   ASSERT_TRUE(server.Start());
//   ... point the client at server.BaseUrl() ...
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct FaultRule {              // applies to requests whose path starts with pathPrefix
  std::string pathPrefix;       // e.g. "/api/cars/media"
  std::string name;             // only requests for this media or bundle name (the "name" query value,
                                //   the "Asset-name" header, the "showroomId" form field); empty = all
  int status = 0;               // answer this status instead (0 = off) ...
  int times = -1;               //   ... this many times (-1 = until cleared)
  int retryAfter = -1;          // adds "Retry-After: N" to a 429 (seconds) when >= 0
  double stallAfterBytes = -1;  // send this many body bytes, then stall (keep the connection open, send nothing)
  double stallSeconds = 0;      //   for this long (0 = until the client gives up)
  double bytesPerSecond = 0;    // throttle the body to this rate (0 = off)
  double cutAfterBytes = -1;    // send this many body bytes and close the connection
  bool drop = false;            // close the connection without answering
};

struct Options {
  std::filesystem::path contentDir;
  std::string host = "127.0.0.1";
  int port = 0;         // 0 = an ephemeral port
  std::string mailDir;  // where received enquiries are written as .eml files (empty: kept nowhere)
  // The VIP passcodes that validate, {"codes": [...]} (default contentDir/passcodes.json).
  std::filesystem::path passcodesFile;
  // A request whose body is announced larger is answered 413 without reading the body; a body
  // without an announced length is cut off there.
  size_t maxBodyBytes = 1 << 20;
  // The whole request head (request line and headers) must arrive within this time of its first
  // byte, however the client spreads it out; a connection that takes longer is closed.
  double headTimeoutSeconds = 5;
};

// One answered request. Header names are kept as the client sent them; the record keeps the real
// values (it never leaves the process). status is 0 for a connection dropped without an answer.
struct RequestRecord {
  std::string method, path, query;
  std::multimap<std::string, std::string> headers;
  std::string body;
  int status;
};

class DevServer {
 public:
  explicit DevServer(Options options);
  ~DevServer();  // stops
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  bool Start();  // false (and a logged reason) when the folder is missing or the port is taken
  void Stop();
  int Port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"
  void AddFault(FaultRule rule);
  void ClearFaults();
  std::vector<FaultRule> Faults() const;        // the rules still active (times counted down)
  std::vector<RequestRecord> Requests() const;  // everything answered so far, in order (thread-safe)
  void ClearRequests();
  std::string IssueToken();  // a fresh valid session token (tests use it to skip the cookie step)

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The command-line form of a rule: "<pathPrefix> key=value ...", keys named as the FaultRule
// fields ("name=curtain_a status=404", "status=429 retryAfter=2", "stallAfterBytes=0 stallSeconds=2",
// "bytesPerSecond=50000", "cutAfterBytes=1000", "drop"). Empty optional and *error on a bad rule.
std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error = nullptr);
// The admin endpoint's JSON form: one object with the FaultRule field names, or a list of them.
std::optional<std::vector<FaultRule>> ParseFaultRules(std::string_view json, std::string* error = nullptr);
// The command-line form of a rule (what ParseFaultRule reads back).
std::string ToString(const FaultRule& rule);

// One received enquiry and the mail file it is kept as (RFC 5322 text, CRLF line endings, the
// visitor's address as Reply-To). Header values must be single lines; the server refuses others.
struct Enquiry {
  std::string body, customer, type, showroomId;
  std::string date;       // RFC 5322 date
  std::string messageId;  // without the angle brackets
};
std::string EnquiryMail(const Enquiry& enquiry);

}  // namespace devserver
