#pragma once
// The stock provider's paint colour codes and equipment phrases, as the generated content uses them.
#include <array>
#include <string>
#include <vector>

namespace contentgen {

constexpr int kColorCount = 47;

struct StockColor {
  int value;           // the code's value in the provider's colour enumeration
  std::string code;    // "RCM"
  std::string human;   // "světle červená metalíza"
  std::string family;  // colour letter, "BE" for beige
  bool metallic;
  std::array<float, 3> rgb;  // linear base colour of the paint
};

// All 47 codes, in value order.
const std::vector<StockColor>& StockColors();
const StockColor* FindColor(const std::string& code);

// Equipment features: for each of the sixteen features, phrases as a dealer writes them, each
// phrase matching one of the feature's recognised patterns (the last phrases use every pattern).
const std::vector<std::vector<std::string>>& EquipmentPhrases();
// Ordinary equipment that matches no feature.
const std::vector<std::string>& PlainEquipment();

}  // namespace contentgen
