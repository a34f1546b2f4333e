#pragma once
// Translation packages as the backend serves them: one language code and its texts by key; and
// the translation manifest that lists the packages' media names.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace Kit::UI {

struct Localization {
  std::string LanguageCode;                        // "lang_czech"
  std::map<std::string, std::string> Translation;  // key -> text
};

// Member names match without regard to letter case; other members are ignored.
engine::json::Status ReadLocalization(std::string_view text, Localization& out);
// A JSON array of media names.
engine::json::Status ReadTranslationManifest(std::string_view text, std::vector<std::string>& out);

}  // namespace Kit::UI
