/*
 * Asks the backend for a device session and passes the token from the response header to the
 * caller's callback. The request carries the platform, the developer flag and, when there is one,
 * the previous token. A missing manager, a failed request or an unusable header ends in the
 * callback with false and an empty token.
 */
#include "startup/Authorization.h"

#include "net/EventManager.h"
#include "platform/core/Log.h"
#include "startup/AppInfo.h"

namespace Platform {

using namespace Base::Networking;

namespace {
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }
}  // namespace

void Authorization::Authorize(EventManager* eventManager, const std::string& oldToken, bool isDeveloper,
                              OnAuthorized onAuthorized) {
  if (!eventManager) {
    if (onAuthorized) onAuthorized(false, "");
    return;
  }
  auto args = HTTP::Arguments::Default();
  HTTP::Parameter::Add(args->Header, {"device-platform", Info::Platform, "device-developer", isDeveloper ? "1" : "0"});
  // Without an old token the header is left out, rather than sent with nothing after "Bearer ".
  if (!IsBlank(oldToken)) HTTP::Parameter::Add(args->Header, {"Authorization", "Bearer " + oldToken});
  auto controls = HTTP::Controls::Default();
  controls->RetryCount = 50;
  eventManager->Get(
      Path, args, controls,
      [onAuthorized](const HTTP::Body&, const HTTP::Headers& headers) {
        auto it = headers.find("Authorization");
        std::string value = it == headers.end() ? "" : it->second;
        if (IsBlank(value)) {
          engine::Log::Error("Authorization is not included in headers!");
          if (onAuthorized) onAuthorized(false, "");
        } else if (value.size() > 7) {
          // "Bearer " is 7 characters long, so "Bearer abc" yields "abc", while 7 characters or
          // fewer leave no token.
          if (onAuthorized) onAuthorized(true, value.substr(7));
        } else {
          // The value may be a fragment of a secret: it is not written out.
          engine::Log::Error("Authorization is invalid: " + std::string(value.size(), '*'));
          if (onAuthorized) onAuthorized(false, "");
        }
      },
      [onAuthorized](HTTP::Status) {
        if (onAuthorized) onAuthorized(false, "");
      },
      {});
}

}  // namespace Platform
