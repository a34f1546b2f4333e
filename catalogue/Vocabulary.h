#pragma once
// The stock provider's paint colour codes, their Czech display names, and the equipment features
// recognised in a car's description texts.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Client::Models::Data {
struct CarData;
}

namespace Client::Models {

// Colour letter, shade letter (B plain, C light, D dark) and M for metallic paint.
enum class TC_Color : int32_t {
  BE = 0,
  BEM = 1,
  WB = 2,
  WBM = 3,
  CB = 4,
  CBM = 5,
  RB = 6,
  RBM = 7,
  FB = 8,
  FBM = 9,
  NB = 10,
  NBM = 11,
  BB = 12,
  BBM = 13,
  OB = 14,
  OBM = 15,
  ZB = 16,
  SB = 17,
  SBM = 18,
  RC = 19,
  RCM = 20,
  NC = 21,
  NCM = 22,
  BC = 23,
  BCM = 24,
  EC = 25,
  ECM = 26,
  GC = 27,
  GCM = 28,
  EB = 29,
  EBM = 30,
  RD = 31,
  RDM = 32,
  ND = 33,
  NDM = 34,
  BD = 35,
  BDM = 36,
  ED = 37,
  EDM = 38,
  GD = 39,
  GDM = 40,
  VB = 41,
  VBM = 42,
  GB = 43,
  GBM = 44,
  QBM = 45,
  YB = 46,
};

// The same colours by their display names (blanks written as "_"), value for value.
enum class TC_ColorHuman : int32_t {
  béžová = 0,
  béžová_metalíza = 1,
  bílá = 2,
  bílá_metalíza = 3,
  černá = 4,
  černá_metalíza = 5,
  červená = 6,
  červená_metalíza = 7,
  fialová = 8,
  fialová_metalíza = 9,
  hnědá = 10,
  hnědá_metalíza = 11,
  modrá = 12,
  modrá_metalíza = 13,
  oranžová = 14,
  oranžová_metalíza = 15,
  růžová = 16,
  stříbrná = 17,
  stříbrná_metalíza = 18,
  světle_červená = 19,
  světle_červená_metalíza = 20,
  světle_hnědá = 21,
  světle_hnědá_metalíza = 22,
  světle_modrá = 23,
  světle_modrá_metalíza = 24,
  světle_šedá = 25,
  světle_šedá_metalíza = 26,
  světle_zelená = 27,
  světle_zelená_metalíza = 28,
  šedá = 29,
  šedá_metalíza = 30,
  tmavě_červená = 31,
  tmavě_červená_metalíza = 32,
  tmavě_hnědá = 33,
  tmavě_hnědá_metalíza = 34,
  tmavě_modrá = 35,
  tmavě_modrá_metalíza = 36,
  tmavě_šedá = 37,
  tmavě_šedá_metalíza = 38,
  tmavě_zelená = 39,
  tmavě_zelená_metalíza = 40,
  vínová = 41,
  vínová_metalíza = 42,
  zelená = 43,
  zelená_metalíza = 44,
  zlatá_metalíza = 45,
  žlutá = 46,
};

inline constexpr int kColorCount = 47;

// "QBM"; "?" for a value outside the vocabulary.
std::string_view ToString(TC_Color color);
// "zlatá_metalíza" (UTF-8).
std::string_view ToString(TC_ColorHuman color);
// Exact, case-sensitive code name ("QBM"); numbers and other spellings are not codes.
bool TryParse(std::string_view text, TC_Color& color);
bool TryParse(std::string_view text, TC_ColorHuman& color);

class TipCarsModels {
 public:
  // Display name of every code ("světle červená metalíza").
  static const std::map<TC_Color, std::string>& HumanValues();
  static const std::vector<TC_Color>& OnlyNonMetalic();
  static const std::vector<TC_Color>& OnlyMetalic();
  static TC_ColorHuman ToHuman(TC_Color code) { return static_cast<TC_ColorHuman>(static_cast<int32_t>(code)); }
  static TC_Color FromHuman(TC_ColorHuman human) { return static_cast<TC_Color>(static_cast<int32_t>(human)); }
};

class EquipmentDataHelper {
 public:
  static constexpr size_t kFeatureCount = 16;

  // One flag per feature in icon order (warranty, tow bar, ... heated seats); empty without a car.
  static std::vector<bool> GetIcons(const Data::CarData* car);

  // The patterns as they are written, per feature.
  static const std::array<std::vector<std::string_view>, kFeatureCount>& Patterns();
  // Lower case (Latin, Greek and Cyrillic letters) with every blank removed.
  static std::string Normalise(std::string_view text);
};

}  // namespace Client::Models
