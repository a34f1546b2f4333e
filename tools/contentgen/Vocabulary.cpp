/*
 * Supplies the fixed Czech vocabulary for the stock: paint colours with names and RGB values, and
 * equipment phrases. Colours are derived, not listed in full: Describe splits each short code into
 * family, shade and metallic finish and composes the rest. All tables are built on first use and
 * stay in place, so references and pointers to them remain valid.
 */
#include "tools/contentgen/Vocabulary.h"

#include <algorithm>
#include <map>

namespace contentgen {
namespace {

// The Czech colour word and the RGB of the unshaded paint, which Describe lightens or darkens.
struct Family {
  const char* word;
  std::array<float, 3> rgb;
};

const std::map<std::string, Family>& Families() {
  static const std::map<std::string, Family> families = {
      {"BE", {"béžová", {0.62f, 0.52f, 0.36f}}},  {"W", {"bílá", {0.86f, 0.86f, 0.84f}}},
      {"C", {"černá", {0.012f, 0.012f, 0.014f}}}, {"R", {"červená", {0.55f, 0.02f, 0.02f}}},
      {"F", {"fialová", {0.22f, 0.05f, 0.32f}}},  {"N", {"hnědá", {0.17f, 0.08f, 0.03f}}},
      {"B", {"modrá", {0.02f, 0.07f, 0.36f}}},    {"O", {"oranžová", {0.80f, 0.22f, 0.02f}}},
      {"Z", {"růžová", {0.85f, 0.32f, 0.45f}}},   {"S", {"stříbrná", {0.48f, 0.49f, 0.51f}}},
      {"E", {"šedá", {0.13f, 0.14f, 0.15f}}},     {"G", {"zelená", {0.02f, 0.16f, 0.04f}}},
      {"V", {"vínová", {0.20f, 0.01f, 0.04f}}},   {"Q", {"zlatá", {0.60f, 0.42f, 0.12f}}},
      {"Y", {"žlutá", {0.85f, 0.62f, 0.01f}}},
  };
  return families;
}

// Takes a code apart by position: family, shade letter, optional M. BCM gives family B, C for
// light and M for metallic, so the name becomes "světle modrá metalíza".
StockColor Describe(int value, const std::string& code) {
  StockColor c;
  c.value = value;
  c.code = code;
  c.metallic = code.size() == 3 && code[2] == 'M';
  std::string shade;
  // Has to be tested first, because BE also starts with B and would otherwise be read as blue. Its
  // second letter belongs to the family, so beige has no shades.
  if (code.rfind("BE", 0) == 0) {
    c.family = "BE";
  } else {
    c.family = code.substr(0, 1);
    if (code[1] == 'C') shade = "světle";
    if (code[1] == 'D') shade = "tmavě";
  }
  // Throws std::out_of_range for a family letter that is missing from the table.
  const Family& f = Families().at(c.family);
  c.human = (shade.empty() ? "" : shade + " ") + f.word + (c.metallic ? " metalíza" : "");
  c.rgb = f.rgb;
  for (float& ch : c.rgb) {
    // Light shades move each channel 40 percent of the way to 0.75: blue's 0.36 becomes 0.36 +
    // 0.39 * 0.4 = 0.516. Dark shades scale it instead, giving 0.36 * 0.45 = 0.162.
    if (shade == "světle") ch = ch + (0.75f - ch) * 0.4f;
    if (shade == "tmavě") ch *= 0.45f;
  }
  return c;
}

}  // namespace

// A colour's value is its position in the code list, so inserting a code renumbers all that
// follow.
const std::vector<StockColor>& StockColors() {
  static const std::vector<StockColor> colors = [] {
    // The list must fill the array exactly: too many codes do not compile, and too few leave null
    // pointers that cannot become strings.
    const char* codes[kColorCount] = {
        "BE",  "BEM", "WB",  "WBM", "CB",  "CBM", "RB",  "RBM", "FB",  "FBM", "NB",  "NBM", "BB",  "BBM", "OB",  "OBM",
        "ZB",  "SB",  "SBM", "RC",  "RCM", "NC",  "NCM", "BC",  "BCM", "EC",  "ECM", "GC",  "GCM", "EB",  "EBM", "RD",
        "RDM", "ND",  "NDM", "BD",  "BDM", "ED",  "EDM", "GD",  "GDM", "VB",  "VBM", "GB",  "GBM", "QBM", "YB"};
    std::vector<StockColor> out;
    for (int i = 0; i < kColorCount; ++i) out.push_back(Describe(i, codes[i]));
    return out;
  }();
  return colors;
}

// Searches in list order and matches the whole code, including case. Returns null for an unknown
// code, so callers must check.
const StockColor* FindColor(const std::string& code) {
  for (const StockColor& c : StockColors())
    if (c.code == code) return &c;
  return nullptr;
}

// Each inner list holds different wordings of one feature, and the rows follow the order of the
// equip_ labels in the translation table. PlanStock flattens the lists to number the phrases, so
// adding one shifts which cars receive the later ones. No inner list may be empty, since PlanStock
// picks from them at random.
const std::vector<std::vector<std::string>>& EquipmentPhrases() {
  static const std::vector<std::vector<std::string>> phrases = {
      {"záruka 24 měsíců", "prodloužená Záruka do 2028"},
      {"tažné zařízení", "Tažné Zařízení sklopné", "TAŽNÉ ZAŘÍZENÍ"},
      {"nezávislé topení", "Nezávislé topení Webasto"},
      {"Keyless Go", "bezklíčové odemykání"},
      {"kamera 360°", "parkovací kamera360"},
      {"adaptivní tempomat", "Adaptivní Tempomat ACC"},
      {"panoramatická střecha", "Panoramatická střecha s roletou"},
      {"ventilovaná masážní sedadla", "Ventilovaná masážní křesla"},
      {"pérování vzduchem", "adaptivní pérování vzduchové"},
      {"vyhřívaný volant", "čalounění Dinamica"},
      {"Soft-Close dveří", "el. dovírání dveří"},
      {"hlídání mrtvého úhlu", "Hlídání Mrtvého Úhlu"},
      {"hlídání jízdního pruhu", "asistent hlídání jízdního pruhu"},
      {"odvětrávaná sedadla", "Odvětrávaná sedadla vpředu"},
      {"el. ovládané víko kufru", "el. víko kufru", "el-víko zavazadlového prostoru"},
      {"vyhřívaná sedadla", "Vyhřívaná sedadla vpředu i vzadu"},
  };
  return phrases;
}

// PlanStock shuffles a copy and takes up to eight items from the front without checking the
// length, so at least eight must remain here.
const std::vector<std::string>& PlainEquipment() {
  static const std::vector<std::string> plain = {"klimatizace",
                                                 "dvouzónová klimatizace",
                                                 "LED světlomety",
                                                 "parkovací senzory",
                                                 "navigace",
                                                 "Android Auto",
                                                 "Apple CarPlay",
                                                 "alu kola 18\"",
                                                 "tempomat",
                                                 "vyhřívaná zrcátka",
                                                 "el. okna",
                                                 "Bluetooth",
                                                 "kožené čalounění",
                                                 "Isofix",
                                                 "start-stop systém",
                                                 "dešťový senzor",
                                                 "digitální přístrojový štít",
                                                 "bezdrátové nabíjení",
                                                 "zadní parkovací kamera",
                                                 "metalický lak",
                                                 "sportovní podvozek",
                                                 "matrix LED",
                                                 "ambientní osvětlení",
                                                 "head-up displej"};
  return plain;
}

}  // namespace contentgen
