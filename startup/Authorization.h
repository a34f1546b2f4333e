#pragma once
// The device session: the backend answers a session request with a bearer token in a response
// header.
#include <functional>
#include <string>

namespace Base::Networking {
class EventManager;
}

namespace Platform {

using OnAuthorized = std::function<void(bool success, const std::string& token)>;

class Authorization {
 public:
  static inline const std::string Path = "api/session/cookie";
  static void Authorize(Base::Networking::EventManager* eventManager, const std::string& oldToken, bool isDeveloper,
                        OnAuthorized onAuthorized);
};

}  // namespace Platform
