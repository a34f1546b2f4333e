#pragma once
// The interface's translation packages (Czech and English) and the manifest that lists them.
#include <string>
#include <vector>

namespace contentgen {

struct TranslationEntry {
  std::string key;
  std::string czech;
  std::string english;
};

const std::vector<TranslationEntry>& TranslationTable();

struct TranslationPackage {
  std::string mediaName;
  std::string document;
};
std::vector<TranslationPackage> TranslationPackages();
std::string TranslationManifest(const std::vector<TranslationPackage>& packages);

}  // namespace contentgen
