/*
 * Loads TrueType faces, measures and draws their glyphs, and turns text into laid-out lines.
 * FontFace::Get hands out faces from a shared registry; each scales font units to pixels, or uses
 * rough widths when no file could be loaded. Styled text passes through ParseRichText, which gives
 * every code point its style, size and colour, and then LayoutText, which breaks lines at the
 * maximum width and groups equal-looking characters into runs. The UTF-8 functions serve both
 * ends, decoding the input and encoding the text of the runs.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef VELLMORA_FONT_DIR_DEFAULT
#define VELLMORA_FONT_DIR_DEFAULT "app/fonts"
#endif

namespace engine::ui {

// Keeps the stb_truetype types inside this source. info points into bytes_, which must stay
// unchanged for as long as the face is in use.
struct FontFace::Impl {
  stbtt_fontinfo info{};
};

namespace {

// Owns the faces that Get returns by reference.
struct Registry {
  std::string directory;
  std::map<std::string, std::unique_ptr<FontFace>> faces;
};

Registry& R() {
  static Registry r;
  return r;
}

bool FileExists(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return f.good();
}

}  // namespace

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
FontFace::~FontFace() = default;

// Clearing the faces makes Get load from the new folder, and ends the life of every reference it
// returned before, so faces must be fetched anew after this call.
void FontFace::SetFontDirectory(const std::string& dir) {
  R().directory = dir;
  R().faces.clear();
}

// The folder set in code wins, then a non-empty environment variable, then the built-in default.
// Setting an empty folder therefore returns to the last two.
std::string FontFace::FontDirectory() {
  if (!R().directory.empty()) return R().directory;
  if (const char* env = std::getenv("VELLMORA_FONT_DIR"); env && *env) return env;
  return VELLMORA_FONT_DIR_DEFAULT;
}

std::string FontFace::FilePath(const std::string& family, bool bold) {
  return FontDirectory() + "/" + family + (bold ? "-Bold" : "") + ".ttf";
}

// Only the bold flag enters the key and the file name, so italic shares the upright face. A face
// that fails to load is cached too: the warning is not repeated on each call, and later callers
// get the same fallback metrics.
const FontFace& FontFace::Get(const std::string& family, FontStyle style) {
  bool bold = IsBold(style);
  std::string key = family + (bold ? "|b" : "|r");
  auto& faces = R().faces;
  auto it = faces.find(key);
  if (it != faces.end()) return *it->second;
  auto face = std::make_unique<FontFace>();
  std::string path = FilePath(family, bold);
  if (!FileExists(path)) {
    // The system's copy of the same family, when the bundled folder is not where we run.
    std::string system = "/usr/share/fonts/truetype/dejavu/" + family + (bold ? "-Bold" : "") + ".ttf";
    if (FileExists(system)) path = system;
  }
  if (!face->Load(path)) Log::Warning("[UI] Font not found, using fallback metrics: " + path);
  auto& ref = *face;
  faces.emplace(key, std::move(face));
  return ref;
}

// bytes_ must be filled before stbtt_InitFont, which keeps a pointer into the buffer and makes no
// copy. loaded_ is set last, so the measuring methods turn to the font only once every step has
// succeeded.
bool FontFace::Load(const std::string& path) {
  path_ = path;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (bytes_.empty()) return false;
  int offset = stbtt_GetFontOffsetForIndex(bytes_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, bytes_.data(), offset)) {
    bytes_.clear();
    return false;
  }
  stbtt_GetFontVMetrics(&impl_->info, &ascent_, &descent_, &lineGap_);
  // Units per em from the head table (stbtt gives the scale for 1 px per em as 1 / unitsPerEm).
  float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.0f);
  // Adding 0.5 rounds to the nearest whole number: a scale of 1/2048 gives 2048.5, cut to 2048.
  unitsPerEm_ = s > 0 ? static_cast<int>(1.0f / s + 0.5f) : 2048;
  loaded_ = true;
  return true;
}

// Pixels per font unit: size 16 at 2048 units per em gives 0.0078125, so an advance of 1024 units
// becomes 8 pixels.
float FontFace::Scale(float size) const { return size / static_cast<float>(unitsPerEm_); }

// Index 0 is the font's missing-glyph entry, and it is cached like the others.
int FontFace::GlyphIndex(uint32_t cp) const {
  auto it = glyphCache_.find(cp);
  if (it != glyphCache_.end()) return it->second;
  int g = loaded_ ? stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) : 0;
  glyphCache_.emplace(cp, g);
  return g;
}

// Without a font a space takes 0.3 and other characters 0.55 of the size, so 6 and 11 at size 20.
// With one, the cache holds unscaled units, so a single entry serves every size.
float FontFace::Advance(uint32_t cp, float size) const {
  if (!loaded_) return cp == ' ' ? size * 0.3f : size * 0.55f;
  auto it = advanceCache_.find(cp);
  int adv;
  if (it != advanceCache_.end()) {
    adv = it->second;
  } else {
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, GlyphIndex(cp), &adv, &lsb);
    advanceCache_.emplace(cp, adv);
  }
  return static_cast<float>(adv) * Scale(size);
}

float FontFace::Kerning(uint32_t a, uint32_t b, float size) const {
  if (!loaded_) return 0;
  int k = stbtt_GetGlyphKernAdvance(&impl_->info, GlyphIndex(a), GlyphIndex(b));
  return static_cast<float>(k) * Scale(size);
}

float FontFace::Ascent(float size) const { return static_cast<float>(ascent_) * Scale(size); }
// stb_truetype gives the descent as a negative number below the baseline; the sign is turned so
// that ascent plus descent is a height.
float FontFace::Descent(float size) const { return static_cast<float>(-descent_) * Scale(size); }
float FontFace::LineGap(float size) const { return static_cast<float>(lineGap_) * Scale(size); }

// Draws a single line into an 8-bit coverage map, stored row by row from the top. The first pass
// sums advances and kerning to size the map and the second repeats the sums to place the glyphs,
// so the two must stay in step. Without a loaded font the map is left all zero.
void FontFace::Rasterize(std::string_view text, float size, int& width, int& height,
                         std::vector<uint8_t>& coverage) const {
  const std::vector<uint32_t> cps = DecodeUtf8(text);
  const float ascent = Ascent(size);
  width = 0;
  height = static_cast<int>(std::ceil(ascent + Descent(size)));
  float pen = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    pen += Advance(cps[i], size);
    if (i + 1 < cps.size()) pen += Kerning(cps[i], cps[i + 1], size);
  }
  width = static_cast<int>(std::ceil(pen));
  coverage.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
  if (!loaded_ || width <= 0 || height <= 0) return;
  const float scale = Scale(size);
  const int baseline = static_cast<int>(std::lround(ascent));
  pen = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int glyph = GlyphIndex(cps[i]);
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    if (gw > 0 && gh > 0) {
      std::vector<uint8_t> glyphBits(static_cast<size_t>(gw) * static_cast<size_t>(gh));
      stbtt_MakeGlyphBitmap(&impl_->info, glyphBits.data(), gw, gh, gw, scale, scale, glyph);
      // The box is relative to the pen on the baseline, with negative y0 above it: baseline 15 and
      // y0 of -11 put the top row at 4.
      const int ox = static_cast<int>(std::lround(pen)) + x0, oy = baseline + y0;
      for (int y = 0; y < gh; ++y) {
        const int ty = oy + y;
        // Parts of a glyph that reach outside the map, such as an overhang to the left of the
        // first pen position, are cut off.
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < gw; ++x) {
          const int tx = ox + x;
          if (tx < 0 || tx >= width) continue;
          uint8_t& dst = coverage[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
          // Keeping the larger value stops the empty pixels of one glyph box from erasing a
          // neighbour it overlaps.
          dst = std::max(dst, glyphBits[static_cast<size_t>(y) * static_cast<size_t>(gw) + static_cast<size_t>(x)]);
        }
      }
    }
    pen += Advance(cps[i], size);
    if (i + 1 < cps.size()) pen += Kerning(cps[i], cps[i + 1], size);
  }
}

// ---- UTF-8 -----------------------------------------------------------------------------------------

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  // Each code point uses up at least one byte, so this is enough room.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The sequence runs past the end. As with the other errors, only its first byte is replaced
    // and decoding resumes at the next, so a good character after a broken one is kept.
    if (i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Six bits per following byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (n & 0x3F);
    }
    // The smallest value that needs this many extra bytes. Anything lower is an overlong form,
    // such as C0 80 for zero, and is refused like surrogates and values above 0x10FFFF.
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Expects a valid code point, as DecodeUtf8 yields; the range is not checked here.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Valid text comes back byte for byte. A replaced byte grows to the three bytes of U+FFFD, so the
// result can be longer than the input.
std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (uint32_t cp : DecodeUtf8(text)) AppendUtf8(out, cp);
  return out;
}

// ---- rich text -----------------------------------------------------------------------------------

namespace {

// Names must match exactly, in lower case; out keeps its value when the name is unknown.
bool NamedColor(const std::string& name, Color& out) {
  static const std::map<std::string, Color> names = {
      {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},
      {"aqua", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.65f, 0, 1}},    {"brown", {0.65f, 0.16f, 0.16f, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},  {"silver", {0.75f, 0.75f, 0.75f, 1}},
      {"navy", {0, 0, 0.5f, 1}},       {"maroon", {0.5f, 0, 0, 1}},
  };
  auto it = names.find(name);
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

// A kind of None tells the caller to show the bracket as ordinary text; length matters for the
// other kinds.
struct Tag {
  enum Kind { None, Bold, Italic, ColorTag, Size } kind = None;
  bool closing = false;
  Color color;
  float size = 0;
  size_t length = 0;  // bytes including the brackets
};

// Expects the '<' at index at, and gives up when the '>' lies more than 40 bytes on. For a size=24
// tag it lies 8 bytes on, so length is 9.
Tag ReadTag(std::string_view s, size_t at) {
  Tag t;
  size_t end = s.find('>', at);
  if (end == std::string_view::npos || end - at > 40) return t;
  std::string body(s.substr(at + 1, end - at - 1));
  t.length = end - at + 1;
  if (!body.empty() && body[0] == '/') {
    t.closing = true;
    body = body.substr(1);
    if (body == "b") t.kind = Tag::Bold;
    else if (body == "i") t.kind = Tag::Italic;
    else if (body == "color") t.kind = Tag::ColorTag;
    else if (body == "size") t.kind = Tag::Size;
    return t;
  }
  if (body == "b") {
    t.kind = Tag::Bold;
  } else if (body == "i") {
    t.kind = Tag::Italic;
  } else if (body.rfind("color=", 0) == 0) {
    std::string v = body.substr(6);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if ((!v.empty() && v[0] == '#' && Color::TryParseHtml(v, t.color)) || NamedColor(v, t.color))
      t.kind = Tag::ColorTag;
  } else if (body.rfind("size=", 0) == 0) {
    std::string v = body.substr(5);
    char* e = nullptr;
    float n = std::strtof(v.c_str(), &e);
    // The whole value must be a number above 0 and below 1000, so 50% is refused and the tag stays
    // visible as text.
    if (!v.empty() && e && *e == '\0' && n > 0 && n < 1000) {
      t.kind = Tag::Size;
      t.size = n;
    }
  }
  return t;
}

}  // namespace

// Bold and italic are counters, so nested tags need as many closings. Colours and sizes are
// stacks, so a closing tag brings back the enclosing value: from size 14, opening 20, then 30,
// then closing both gives 20, 30, 20 and 14. A closing tag with nothing to close is swallowed.
std::vector<StyledChar> ParseRichText(std::string_view text, bool rich, FontStyle baseStyle, float size) {
  std::vector<StyledChar> out;
  int bold = IsBold(baseStyle) ? 1 : 0, italic = IsItalic(baseStyle) ? 1 : 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
  auto current = [&](uint32_t cp) {
    StyledChar c;
    c.cp = cp;
    bool b = bold > 0, it = italic > 0;
    c.style = b && it ? FontStyle::BoldAndItalic : b ? FontStyle::Bold : it ? FontStyle::Italic : FontStyle::Normal;
    c.size = sizes.empty() ? size : sizes.back();
    if (!colors.empty()) {
      c.color = colors.back();
      c.colored = true;
    }
    return c;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      Tag t = ReadTag(text, i);
      bool used = true;
      switch (t.kind) {
        case Tag::None: used = false; break;
        case Tag::Bold:
          if (t.closing) {
            // The base style is the floor, so a stray closing tag cannot take the bold from text
            // that starts out bold.
            if (bold > (IsBold(baseStyle) ? 1 : 0)) --bold;
          } else ++bold;
          break;
        case Tag::Italic:
          if (t.closing) {
            if (italic > (IsItalic(baseStyle) ? 1 : 0)) --italic;
          } else ++italic;
          break;
        case Tag::ColorTag:
          if (t.closing) {
            if (!colors.empty()) colors.pop_back();
          } else colors.push_back(t.color);
          break;
        case Tag::Size:
          if (t.closing) {
            if (!sizes.empty()) sizes.pop_back();
          } else sizes.push_back(t.size);
          break;
      }
      if (used) {
        i += t.length;
        continue;
      }
    }
    // Decode one code point.
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    len = std::min(len, text.size() - i);
    auto cps = DecodeUtf8(text.substr(i, len));
    if (cps.size() != 1) {
      // A broken sequence: take one byte as a replacement character.
      out.push_back(current(0xFFFD));
      ++i;
      continue;
    }
    out.push_back(current(cps[0]));
    i += len;
  }
  return out;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  // Only the code points are kept, so the style and size passed here have no effect.
  for (const auto& c : ParseRichText(text, true, FontStyle::Normal, 14)) AppendUtf8(out, c.cp);
  return out;
}

// ---- line layout ---------------------------------------------------------------------------------

namespace {

// Remembers the face of each style during one layout, saving a registry lookup per character.
// family is held by reference and must outlive this object, and FontStyle values must stay within
// 0 to 3 to index the cache.
struct Faces {
  const std::string& family;
  const FontFace* cache[4] = {nullptr, nullptr, nullptr, nullptr};
  const FontFace& Of(FontStyle s) {
    int i = static_cast<int>(s);
    if (!cache[i]) cache[i] = &FontFace::Get(family, s);
    return *cache[i];
  }
};

// Marks where a line may break. 0x3000 is the ideographic space; a no-break space is not listed
// and so holds its words together.
bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

bool SameLook(const StyledChar& a, const StyledChar& b) {
  return a.style == b.style && a.size == b.size && a.colored == b.colored && (!a.colored || a.color == b.color);
}

float Advance(Faces& f, const StyledChar& c) {
  if (c.cp == '\t') return f.Of(c.style).Advance(' ', c.size) * 4;
  return f.Of(c.style).Advance(c.cp, c.size);
}

// Width of chars [from, to), trailing spaces excluded.
float Measure(Faces& f, const std::vector<StyledChar>& chars, size_t from, size_t to) {
  while (to > from && IsSpace(chars[to - 1].cp)) --to;
  float x = 0;
  for (size_t i = from; i < to; ++i) {
    // Kerning applies only between neighbours of equal look. LayoutText follows the same rule,
    // which keeps its widths in agreement with this one.
    if (i > from && SameLook(chars[i - 1], chars[i]))
      x += f.Of(chars[i].style).Kerning(chars[i - 1].cp, chars[i].cp, chars[i].size);
    x += Advance(f, chars[i]);
  }
  return x;
}

}  // namespace

// Works in two passes: the first cuts the characters into ranges, the second turns each range into
// a line of runs. With glyphs 10 wide and a maxWidth of 50, "ab cdef" is full after d; e
// overflows, so the first line is [0, 2), the space is dropped, and the second starts at index 3
// with x at 20 before e. A maxWidth of zero or less turns wrapping off, and empty input gives no
// lines.
TextLayout LayoutText(const std::vector<StyledChar>& chars, const std::string& family, float maxWidth,
                      float lineSpacing) {
  Faces faces{family};
  TextLayout layout;
  struct Range {
    size_t from, to;
    float emptySize;
  };
  std::vector<Range> ranges;
  size_t start = 0;
  size_t lastBreak = std::string::npos;  // index of a space inside the current line
  float x = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const StyledChar& c = chars[i];
    if (c.cp == '\n') {
      ranges.push_back({start, i, c.size});
      start = i + 1;
      lastBreak = std::string::npos;
      x = 0;
      continue;
    }
    float adv = Advance(faces, c);
    if (i > start && SameLook(chars[i - 1], c)) adv += faces.Of(c.style).Kerning(chars[i - 1].cp, c.cp, c.size);
    // A space does not force a break, so it may hang past the edge. Requiring i > start leaves a
    // first character in place however narrow the width, and the small margin absorbs float
    // rounding.
    if (maxWidth > 0 && !IsSpace(c.cp) && i > start && x + adv > maxWidth + 0.001f) {
      if (lastBreak != std::string::npos && lastBreak >= start) {
        ranges.push_back({start, lastBreak, c.size});
        start = lastBreak + 1;
      } else {
        // With no space to break at, the word itself is cut before this character.
        ranges.push_back({start, i, c.size});
        start = i;
      }
      lastBreak = std::string::npos;
      for (size_t k = start; k < i; ++k)
        if (IsSpace(chars[k].cp)) lastBreak = k;
      x = Measure(faces, chars, start, i);
      // Measure drops trailing spaces; count them back for the running position.
      for (size_t k = i; k > start && IsSpace(chars[k - 1].cp); --k) x += Advance(faces, chars[k - 1]);
      // The character may now be first on its line, where no kerning applies, so its advance is
      // worked out again.
      adv = Advance(faces, c);
      if (i > start && SameLook(chars[i - 1], c)) adv += faces.Of(c.style).Kerning(chars[i - 1].cp, c.cp, c.size);
    }
    if (IsSpace(c.cp)) lastBreak = i;
    x += adv;
  }
  // Text that ends in a newline gets a final empty range, so an "a" followed by a newline has two
  // lines.
  if (start < chars.size() || (!chars.empty() && chars.back().cp == '\n'))
    ranges.push_back({start, chars.size(), chars.empty() ? 14.0f : chars.back().size});

  float top = 0;
  for (const Range& r : ranges) {
    TextLine line;
    float lineHeight = 0, ascent = 0;
    size_t end = r.to;
    while (end > r.from && IsSpace(chars[end - 1].cp)) --end;
    // With no character to measure, a blank line takes its height from the size stored with the
    // range.
    if (r.from == r.to) {
      const FontFace& f = faces.Of(FontStyle::Normal);
      lineHeight = f.LineHeight(r.emptySize);
      ascent = f.Ascent(r.emptySize);
    }
    float pos = 0;
    for (size_t i = r.from; i < r.to; ++i) {
      const StyledChar& c = chars[i];
      const FontFace& f = faces.Of(c.style);
      lineHeight = std::max(lineHeight, f.LineHeight(c.size));
      ascent = std::max(ascent, f.Ascent(c.size));
      // Leaving only after the metrics lets the first trailing space count, so a line of nothing
      // but spaces still has a height.
      if (i >= end) break;
      float kern = (i > r.from && SameLook(chars[i - 1], c)) ? f.Kerning(chars[i - 1].cp, c.cp, c.size) : 0;
      float adv = Advance(faces, c);
      // Testing for no runs first keeps chars[i - 1] from being read at the start of a line, where
      // it would belong to another line or not exist.
      if (line.runs.empty() || !SameLook(chars[i - 1], c)) {
        TextRun run;
        run.style = c.style;
        run.size = c.size;
        run.color = c.color;
        run.colored = c.colored;
        run.x = pos + kern;
        line.runs.push_back(run);
      }
      TextRun& run = line.runs.back();
      pos += kern;
      AppendUtf8(run.text, c.cp == '\t' ? ' ' : c.cp);
      pos += adv;
      run.width = pos - run.x;
    }
    line.width = pos;
    line.ascent = ascent;
    line.height = lineHeight * lineSpacing;
    line.top = top;
    top += line.height;
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(std::move(line));
  }
  layout.height = top;
  return layout;
}

}  // namespace engine::ui
