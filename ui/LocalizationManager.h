#pragma once
// The translations of the interface's fixed texts. Packages arrive from the backend during
// start-up; each adds keys to one language. Lookups answer from the current language only: a
// key the current language lacks has no translation, whatever other languages hold.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/TranslationPackage.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Kit::UI {

class LocalizationManager : public engine::Component {
  ENGINE_COMPONENT(LocalizationManager)
 public:
  // The single instance (nullptr before it is created and after it is destroyed).
  static LocalizationManager* I() { return instance_.get(); }

  // Language code -> its packages in the order they were added; languages in the order they
  // first arrived.
  std::vector<std::pair<std::string, std::vector<Localization>>> localizations;
  const std::string& CurrentLanguage() const { return currentLanguage_; }
  bool HasLanguage = false;
  engine::Event<> OnLanguageChanged;

  // Reads one package (UTF-8; broken sequences read as replacement characters) and adds it.
  // False, with a logged reason, for an empty body, a body that is not a package or a package
  // without a language code; nothing is added then.
  bool LoadPackage(std::string_view json);
  void CreateOrAdd(Localization package);
  void SetLanguage(const std::string& code);
  // Czech devices get "lang_czech", every other language "lang_english".
  void AutodetectLanguage();
  // The text of `key` in the current language (exact key), from the first package that has it.
  std::optional<std::string> GetTranslation(std::string_view key) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  const std::vector<Localization>* PackagesOf(std::string_view code) const;
  std::string currentLanguage_;
  static inline engine::Ref<LocalizationManager> instance_;
};

}  // namespace Kit::UI
