/*
 * Translates paint colours between code, enum value and Czech name, and finds equipment features
 * in a car's free texts. Both colour enums index the one table kColors, so naming and parsing read
 * the same rows. For equipment, patterns and descriptions pass through the same NormaliseWide and
 * ToWide, which makes blanks and letter case irrelevant; GetIcons then searches the
 * comma-separated pieces of both descriptions. The patterns are compiled on first use and shared
 * by later calls.
 */
#include "catalogue/Vocabulary.h"

#include <mutex>
#include <regex>

#include "catalogue/StockData.h"

namespace Client::Models {

namespace {

// The views point at string literals, so they stay valid for the whole run.
struct ColorEntry {
  std::string_view code;
  std::string_view human;      // display name
  std::string_view humanName;  // enumeration name
};

// A row's position is its value in both enums: row 45 is QBM and zlatá_metalíza. Rows must keep
// the enum order. A dropped row would still compile, shift the rows after it and leave an empty
// entry at the end.
constexpr std::array<ColorEntry, kColorCount> kColors = {{
    {"BE", "béžová", "béžová"},
    {"BEM", "béžová metalíza", "béžová_metalíza"},
    {"WB", "bílá", "bílá"},
    {"WBM", "bílá metalíza", "bílá_metalíza"},
    {"CB", "černá", "černá"},
    {"CBM", "černá metalíza", "černá_metalíza"},
    {"RB", "červená", "červená"},
    {"RBM", "červená metalíza", "červená_metalíza"},
    {"FB", "fialová", "fialová"},
    {"FBM", "fialová metalíza", "fialová_metalíza"},
    {"NB", "hnědá", "hnědá"},
    {"NBM", "hnědá metalíza", "hnědá_metalíza"},
    {"BB", "modrá", "modrá"},
    {"BBM", "modrá metalíza", "modrá_metalíza"},
    {"OB", "oranžová", "oranžová"},
    {"OBM", "oranžová metalíza", "oranžová_metalíza"},
    {"ZB", "růžová", "růžová"},
    {"SB", "stříbrná", "stříbrná"},
    {"SBM", "stříbrná metalíza", "stříbrná_metalíza"},
    {"RC", "světle červená", "světle_červená"},
    {"RCM", "světle červená metalíza", "světle_červená_metalíza"},
    {"NC", "světle hnědá", "světle_hnědá"},
    {"NCM", "světle hnědá metalíza", "světle_hnědá_metalíza"},
    {"BC", "světle modrá", "světle_modrá"},
    {"BCM", "světle modrá metalíza", "světle_modrá_metalíza"},
    {"EC", "světle šedá", "světle_šedá"},
    {"ECM", "světle šedá metalíza", "světle_šedá_metalíza"},
    {"GC", "světle zelená", "světle_zelená"},
    {"GCM", "světle zelená metalíza", "světle_zelená_metalíza"},
    {"EB", "šedá", "šedá"},
    {"EBM", "šedá metalíza", "šedá_metalíza"},
    {"RD", "tmavě červená", "tmavě_červená"},
    {"RDM", "tmavě červená metalíza", "tmavě_červená_metalíza"},
    {"ND", "tmavě hnědá", "tmavě_hnědá"},
    {"NDM", "tmavě hnědá metalíza", "tmavě_hnědá_metalíza"},
    {"BD", "tmavě modrá", "tmavě_modrá"},
    {"BDM", "tmavě modrá metalíza", "tmavě_modrá_metalíza"},
    {"ED", "tmavě šedá", "tmavě_šedá"},
    {"EDM", "tmavě šedá metalíza", "tmavě_šedá_metalíza"},
    {"GD", "tmavě zelená", "tmavě_zelená"},
    {"GDM", "tmavě zelená metalíza", "tmavě_zelená_metalíza"},
    {"VB", "vínová", "vínová"},
    {"VBM", "vínová metalíza", "vínová_metalíza"},
    {"GB", "zelená", "zelená"},
    {"GBM", "zelená metalíza", "zelená_metalíza"},
    {"QBM", "zlatá metalíza", "zlatá_metalíza"},
    {"YB", "žlutá", "žlutá"},
}};

const ColorEntry* Entry(int32_t value) {
  // An enum can carry a value made by a cast, so the range is checked before indexing; ToString
  // turns the nullptr into "?".
  if (value < 0 || value >= kColorCount) return nullptr;
  return &kColors[static_cast<size_t>(value)];
}

// ---- UTF-8 and letter case -----------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // The top bits of the lead byte give the length, and each following byte adds six bits. For C5
    // 99 the lead leaves 5, and 5 << 6 | 0x19 is 0x159, the letter ř.
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A character cut off by the end of the text becomes one U+FFFD and ends the decoding, so the
    // loop below cannot read past the end.
    if (i + len > s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so a character directly after it is still read: C5 41 gives
      // U+FFFD and then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // The limits are the largest values that fit one, two and three bytes, plus one. 0x159 takes the
  // second branch and gives C5 99 again.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t ToLower(char32_t c) {
  // Fixed ranges keep the result independent of the process locale, so patterns and texts are
  // lowered alike everywhere.
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1 capitals, not the multiplication sign
  // From here to 0x17E capitals and small letters alternate, but the parity of the capital changes
  // between blocks: Č is 0x10C and becomes 0x10D, while Ž is 0x17D and becomes 0x17E. Merging the
  // ranges would miss capitals and alter small letters.
  if (c >= 0x100 && c <= 0x137) return (c % 2 == 0) ? c + 1 : c;
  if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
  // The small form of this capital lies back in Latin-1, outside the alternating pattern.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
  // 0x3A2 is an unassigned gap among the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

std::u32string NormaliseWide(std::string_view text) {
  std::u32string wide = DecodeUtf8(text);
  std::u32string out;
  out.reserve(wide.size());
  for (char32_t c : wide) {
    // Only the plain space U+0020 is dropped; tabs, line breaks and no-break spaces stay.
    if (c == U' ') continue;
    out.push_back(ToLower(c));
  }
  return out;
}

std::wstring ToWide(const std::u32string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if constexpr (sizeof(wchar_t) >= 4) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      // Where wchar_t has 16 bits, a character beyond 0xFFFF becomes U+FFFD, so one character
      // stays one unit for the regex.
      out.push_back(c < 0x10000 ? static_cast<wchar_t>(c) : static_cast<wchar_t>(0xFFFD));
    }
  }
  return out;
}

// The patterns, normalised and compiled once.
struct CompiledPatterns {
  std::array<std::vector<std::wregex>, EquipmentDataHelper::kFeatureCount> features;
};

const CompiledPatterns& Compiled() {
  static const CompiledPatterns compiled = [] {
    CompiledPatterns c;
    const auto& patterns = EquipmentDataHelper::Patterns();
    for (size_t i = 0; i < patterns.size(); ++i) {
      for (std::string_view p : patterns[i]) {
        // Patterns are normalised like the texts, so they may be written with blanks and capitals.
        // They are regular expressions: the dot in "el.víkokufru" matches any one character.
        // Lowering also reaches escapes, so \D would turn into \d, and a malformed pattern throws
        // std::regex_error on first use.
        c.features[i].emplace_back(ToWide(NormaliseWide(p)), std::regex::ECMAScript | std::regex::optimize);
      }
    }
    return c;
  }();
  return compiled;
}

std::vector<std::wstring> Pieces(std::string_view text) {
  std::vector<std::wstring> pieces;
  std::wstring all = ToWide(NormaliseWide(text));
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(L',', start);
    if (comma == std::wstring::npos) comma = all.size();
    // Empty pieces are left out: "ABS, 360,," gives "abs" and "360". Since the pieces are searched
    // one by one, no match can run across a comma.
    if (comma > start) pieces.push_back(all.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

}  // namespace

std::string_view ToString(TC_Color color) {
  const ColorEntry* e = Entry(static_cast<int32_t>(color));
  return e ? e->code : std::string_view("?");
}

std::string_view ToString(TC_ColorHuman color) {
  const ColorEntry* e = Entry(static_cast<int32_t>(color));
  return e ? e->humanName : std::string_view("?");
}

bool TryParse(std::string_view text, TC_Color& color) {
  // The position found is the enum value, so "YB" gives 46. On failure color keeps what the caller
  // had in it.
  for (size_t i = 0; i < kColors.size(); ++i) {
    if (kColors[i].code == text) {
      color = static_cast<TC_Color>(i);
      return true;
    }
  }
  return false;
}

bool TryParse(std::string_view text, TC_ColorHuman& color) {
  for (size_t i = 0; i < kColors.size(); ++i) {
    if (kColors[i].humanName == text) {
      color = static_cast<TC_ColorHuman>(i);
      return true;
    }
  }
  return false;
}

const std::map<TC_Color, std::string>& TipCarsModels::HumanValues() {
  static const std::map<TC_Color, std::string> values = [] {
    std::map<TC_Color, std::string> m;
    for (size_t i = 0; i < kColors.size(); ++i) m.emplace(static_cast<TC_Color>(i), std::string(kColors[i].human));
    return m;
  }();
  return values;
}

const std::vector<TC_Color>& TipCarsModels::OnlyNonMetalic() {
  using C = TC_Color;
  // Together with OnlyMetalic this names each of the 47 codes once, 24 here and 23 there. A new
  // colour has to be added to one of the two by hand.
  static const std::vector<TC_Color> codes = {C::BE, C::WB, C::CB, C::RB, C::FB, C::NB, C::BB, C::OB,
                                              C::ZB, C::SB, C::RC, C::NC, C::BC, C::EC, C::GC, C::EB,
                                              C::RD, C::ND, C::BD, C::ED, C::GD, C::VB, C::GB, C::YB};
  return codes;
}

const std::vector<TC_Color>& TipCarsModels::OnlyMetalic() {
  using C = TC_Color;
  static const std::vector<TC_Color> codes = {C::OBM, C::SBM, C::RCM, C::NCM, C::BCM, C::ECM, C::GCM, C::EBM,
                                              C::RDM, C::NDM, C::BDM, C::EDM, C::GDM, C::VBM, C::BEM, C::WBM,
                                              C::CBM, C::RBM, C::FBM, C::NBM, C::BBM, C::GBM, C::QBM};
  return codes;
}

const std::array<std::vector<std::string_view>, EquipmentDataHelper::kFeatureCount>& EquipmentDataHelper::Patterns() {
  // The position is the feature's index in the result of GetIcons. Alternatives within one entry
  // are equal; one match is enough. A new entry needs kFeatureCount raised as well.
  static const std::array<std::vector<std::string_view>, kFeatureCount> patterns = {{
      {"záruka"},
      {"TAŽNÉ ZAŘÍZENÍ"},
      {"nezávislétopení"},
      {"keyless", "bezklíčovéodemykání"},
      {"360"},
      {"ADAPTIVNÍ TEMPOMAT"},
      {"panoramatickástřecha"},
      {"ventilovanámas"},
      {"pérování vzduch"},
      {"dinamica", "VYHŘÍVANÝ VOLANT"},
      {"SOFT-CLOSE", "el.dovíránídveří"},
      {"hlídání mrtvého úhlu"},
      {"hlídání jízdního pruhu"},
      {"odvětrávaná sedadla"},
      {"EL. OVLÁDANÉ VÍKO KUFRU", "el.víkokufru", "el.víkozavazadlovéhoprostoru"},
      {"vyhřívaná sedadla"},
  }};
  return patterns;
}

std::string EquipmentDataHelper::Normalise(std::string_view text) {
  std::string out;
  // Gives the same form the matching works on, before it is widened for the regex.
  for (char32_t c : NormaliseWide(text)) AppendUtf8(out, c);
  return out;
}

std::vector<bool> EquipmentDataHelper::GetIcons(const Data::CarData* car) {
  if (!car) return {};
  const CompiledPatterns& compiled = Compiled();
  const std::vector<std::wstring> shortPieces = Pieces(car->shortDescription);
  const std::vector<std::wstring> longPieces = Pieces(car->longDescription);
  std::vector<bool> icons(kFeatureCount, false);
  auto anyPiece = [](const std::wregex& re, const std::vector<std::wstring>& pieces) {
    for (const auto& piece : pieces) {
      // A pattern may match anywhere within a piece, so "360" is found in "kamera360".
      if (std::regex_search(piece, re)) return true;
    }
    return false;
  };
  for (size_t i = 0; i < kFeatureCount; ++i) {
    for (const auto& re : compiled.features[i]) {
      // For "Vyhřívaný volant, ABS" the pieces are "vyhřívanývolant" and "abs"; the second pattern
      // of feature 9 matches the first piece and sets icons[9].
      if (anyPiece(re, shortPieces) || anyPiece(re, longPieces)) {
        icons[i] = true;
        break;
      }
    }
  }
  return icons;
}

}  // namespace Client::Models
