/*
 * Reads a translation package and the manifest of packages by handing ReadDocument a target and
 * options.
 */
#include "catalogue/TranslationPackage.h"

namespace engine::json {
// Has to precede ReadLocalization, which instantiates it.
template <>
struct Record<Kit::UI::Localization> {
  static constexpr std::string_view type = "Kit.UI.Localization";
  static void Describe(Members<Kit::UI::Localization>& m) {
    m("LanguageCode", &Kit::UI::Localization::LanguageCode)("Translation", &Kit::UI::Localization::Translation);
  }
};
}  // namespace engine::json

namespace Kit::UI {

engine::json::Status ReadLocalization(std::string_view text, Localization& out) {
  engine::json::Options options;
  options.document = "translation package";
  options.ignoreCase = true;
  return engine::json::ReadDocument(text, out, options);
}

engine::json::Status ReadTranslationManifest(std::string_view text, std::vector<std::string>& out) {
  // The target is a plain list of strings with no member names, so it needs neither a Record nor
  // ignoreCase.
  engine::json::Options options;
  options.document = "translation manifest";
  return engine::json::ReadDocument(text, out, options);
}

}  // namespace Kit::UI
