/*
 * Fuzz entry that gives the same input to two parsers in turn, the localization reader and the
 * translation manifest reader, and checks neither result.
 */
#include "catalogue/TranslationPackage.h"
#include "fuzz/catalogue/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzzing::Text(data, size);
  Kit::UI::Localization package;
  Kit::UI::ReadLocalization(text, package);
  std::vector<std::string> names;
  Kit::UI::ReadTranslationManifest(text, names);
  return 0;
}
