// Colour codes, their Czech names, and the equipment features found in description texts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "catalogue/StockData.h"
#include "catalogue/Vocabulary.h"

namespace {

using namespace Client::Models;

// Checks the colour and equipment vocabularies against expectations worked out separately in the
// tests. The list of codes stands in enum order, so its index doubles as the enum value, and a
// second routine derives each Czech name from the letters of the code. The colour tests then go
// from code to name and back through both enums. The equipment tests turn the returned flags into
// a set of indexes, so each case lists just the features it expects.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Drops the blank that follows each comma, so "BE, BEM" yields "BE" and "BEM". For an item of
    // blanks only the search returns npos and the whole item is erased.
    item.erase(0, item.find_first_not_of(' '));
    out.push_back(item);
  }
  return out;
}

// The order matters: position i must be the code whose enum value is i, for example QBM at 45. The
// two literals are joined into one string, so the comma at the end of the first is what keeps BC
// and BCM apart.
const std::vector<std::string> kCodes = Split(
    "BE, BEM, WB, WBM, CB, CBM, RB, RBM, FB, FBM, NB, NBM, BB, BBM, OB, OBM, ZB, SB, SBM, RC, RCM, NC, NCM, BC, "
    "BCM, EC, ECM, GC, GCM, EB, EBM, RD, RDM, ND, NDM, BD, BDM, ED, EDM, GD, GDM, VB, VBM, GB, GBM, QBM, YB");

// The display name built from the letters of a code.
std::string NameFromLetters(const std::string& code) {
  static const std::map<char, std::string> colours = {
      {'W', "bílá"},   {'C', "černá"},    {'R', "červená"}, {'F', "fialová"},  {'N', "hnědá"},
      {'B', "modrá"},  {'O', "oranžová"}, {'Z', "růžová"},  {'S', "stříbrná"}, {'E', "šedá"},
      {'G', "zelená"}, {'V', "vínová"},   {'Q', "zlatá"},   {'Y', "žlutá"}};
  const bool metallic = code.size() == 3 && code[2] == 'M';
  std::string name;
  // Beige is an exception to the letter scheme. Read by its first letter alone, BE would come out
  // as "modrá".
  if (code.substr(0, 2) == "BE") {
    name = "béžová";
  } else {
    // A second letter C or D adds a shade, and any other adds nothing. RCM gives "světle " from C,
    // "červená" from R and " metalíza" from the final M.
    if (code[1] == 'C') name = "světle ";
    if (code[1] == 'D') name = "tmavě ";
    name += colours.at(code[0]);
  }
  if (metallic) name += " metalíza";
  return name;
}

TEST(ColourVocabulary, CodesAndCzechNamesAlignByValue) {
  // Fatal on purpose: the loop indexes kCodes by enum value, so a shorter list would be read past
  // its end.
  ASSERT_EQ(kCodes.size(), 47u);
  for (int i = 0; i < kColorCount; ++i) {
    SCOPED_TRACE(kCodes[i]);
    auto code = static_cast<TC_Color>(i);
    EXPECT_EQ(ToString(code), kCodes[i]);
    TC_Color parsed;
    // The parsed value starts uninitialised, so a failed parse must stop the test before it is
    // compared.
    ASSERT_TRUE(TryParse(kCodes[i], parsed));
    EXPECT_EQ(parsed, code);

    const std::string display = NameFromLetters(kCodes[i]);
    EXPECT_EQ(TipCarsModels::HumanValues().at(code), display);
    std::string underscored = display;
    // Enumerator names cannot contain blanks, so they use underscores. Replacing byte by byte
    // leaves accented letters intact, since no UTF-8 multibyte sequence contains the byte of a
    // blank.
    for (auto& ch : underscored) {
      if (ch == ' ') ch = '_';
    }
    TC_ColorHuman human = TipCarsModels::ToHuman(code);
    EXPECT_EQ(static_cast<int>(human), i);
    EXPECT_EQ(ToString(human), underscored);
    TC_ColorHuman back;
    ASSERT_TRUE(TryParse(underscored, back));
    EXPECT_EQ(TipCarsModels::FromHuman(back), code);
  }
  EXPECT_EQ(TipCarsModels::HumanValues().size(), 47u);
  EXPECT_EQ(static_cast<int>(TC_Color::QBM), 45);
  EXPECT_EQ(static_cast<int>(TC_ColorHuman::světle_červená_metalíza), static_cast<int>(TC_Color::RCM));
  EXPECT_EQ(TipCarsModels::HumanValues().at(TC_Color::QBM), "zlatá metalíza");
  TC_Color c;
  // Parsing is case-sensitive and takes names only: "45" is refused although 45 is the value of
  // QBM.
  EXPECT_FALSE(TryParse("qbm", c));
  EXPECT_FALSE(TryParse("45", c));
}

TEST(ColourVocabulary, MetallicListsSplitTheCodes) {
  // Shared by both loops, so insert reports a code repeated within one list as well as a code
  // present in both. With 24 and 23 distinct entries the union must be all 47.
  std::set<TC_Color> all;
  for (TC_Color c : TipCarsModels::OnlyNonMetalic()) {
    EXPECT_NE(ToString(c).back(), 'M') << ToString(c);
    EXPECT_TRUE(all.insert(c).second);
  }
  for (TC_Color c : TipCarsModels::OnlyMetalic()) {
    EXPECT_EQ(ToString(c).back(), 'M') << ToString(c);
    EXPECT_TRUE(all.insert(c).second);
  }
  EXPECT_EQ(TipCarsModels::OnlyNonMetalic().size(), 24u);
  EXPECT_EQ(TipCarsModels::OnlyMetalic().size(), 23u);
  EXPECT_EQ(all.size(), 47u);
}

std::set<size_t> Icons(const std::string& shortText, const std::string& longText) {
  Data::CarData car;
  car.shortDescription = Data::Text(shortText);
  car.longDescription = Data::Text(longText);
  std::vector<bool> flags = EquipmentDataHelper::GetIcons(&car);
  // The flags have a fixed length whatever the texts contain, so an index always means the same
  // feature.
  EXPECT_EQ(flags.size(), EquipmentDataHelper::kFeatureCount);
  std::set<size_t> on;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) on.insert(i);
  }
  return on;
}

TEST(EquipmentIcons, FeaturesFoundInDescriptionPieces) {
  struct Case {
    const char* what;
    std::string shortText, longText;
    std::set<size_t> expected;
  };
  // Texts are cut at commas, and each piece is matched without regard to case or blanks. In the
  // first row the pieces become "tažnézařízení" and "vyhřívanásedadla", giving 1 and 15. In the
  // third, "ř" takes the place of the dot although it is two bytes in UTF-8, so the match has to
  // count characters. A feature split by a comma is not found.
  const Case cases[] = {
      {"tow bar and heated seats in any case and spacing", "", "Tažné  ZAŘÍZENÍ,vyhřívaná Sedadla", {1, 15}},
      {"power tailgate with blanks after the dot", "EL. víko kufru", "", {14}},
      {"power tailgate with another character for the dot", "elřvíkokufru", "", {14}},
      {"power tailgate by its long name", "", "el. ovládané víko kufru", {14}},
      {"360 glued to another word", "kamera360°", "", {4}},
      {"short and long description both count", "keyless go", "záruka 2 roky", {0, 3}},
      {"heated wheel by either pattern", "", "Dinamica, volant", {9}},
      {"a comma splits a feature's words", "tažné, zařízení", "", {}},
      {"other text", "klimatizace, ABS", "rádio", {}},
      {"empty descriptions", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Icons(c.shortText, c.longText), c.expected);
  }
  // No car gives an empty vector, not kFeatureCount false flags, so callers must check the size
  // before indexing.
  EXPECT_TRUE(EquipmentDataHelper::GetIcons(nullptr).empty());
}

TEST(EquipmentIcons, PatternsAreNormalised) {
  // Lower-casing has to cover accented letters too. Blanks go, while the dot and the diacritics
  // stay.
  EXPECT_EQ(EquipmentDataHelper::Normalise("TAŽNÉ ZAŘÍZENÍ"), "tažnézařízení");
  EXPECT_EQ(EquipmentDataHelper::Normalise("EL. OVLÁDANÉ VÍKO KUFRU"), "el.ovládanévíkokufru");
  EXPECT_EQ(EquipmentDataHelper::Normalise("ŽLUŤOUČKÝ Kůň"), "žluťoučkýkůň");
}

}  // namespace
