#pragma once
// The update check: once the remote configuration is in, the installed version is compared with the
// newest one the configuration announces for this platform, and the interface offers the store's
// page when the installed one is older.
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Component.h"

class UpdateManager : public engine::Component {
  ENGINE_COMPONENT(UpdateManager)
 public:
  std::string AndroidStoreURL;
  std::string IOSStoreURL;
  std::string defaultStoreUrl;  // not used

  // (installed version up to date, store address). A version that is not a whole 32-bit number,
  // on either side, counts as out of date.
  std::pair<bool, std::string> GetAppVersion() const;
  // Whether the installed version is at least the announced one; logs how they compared.
  static bool IsUpToDate(std::string_view installed, std::string_view announced);
  // Asks once and has the interface show or hide its update page.
  void CheckForUpdates();

  void Awake() override;
  void Start() override;
  void VisitFields(engine::Fields& f) override;
};

namespace Client {
// A decimal 32-bit integer with an optional sign and white space around it, and nothing else.
bool ParseInt32(std::string_view text, int& out);
}  // namespace Client
