#pragma once
// Font metrics for laying out text: the bundled DejaVu Sans faces read with stb_truetype, the same
// files the desktop renderer draws with, so texts measure the same headless and windowed.
// Also UTF-8 decoding, the rich-text markup (<b>, <i>, <color=...>, <size=...>) and line layout.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"

namespace engine::ui {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
inline bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
inline bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }

class FontFace {
 public:
  // The face of a family for a style (italic shares the upright face's metrics). Never null: a
  // missing file gives a face with plain fallback metrics (and one logged warning).
  static const FontFace& Get(const std::string& family, FontStyle style);
  static constexpr const char* kDefaultFamily = "DejaVuSans";
  // The folder the font files are read from (default: the application's bundled fonts folder, or
  // the VELLMORA_FONT_DIR environment variable). Clears loaded faces.
  static void SetFontDirectory(const std::string& dir);
  static std::string FontDirectory();
  // File path of a family's face: <dir>/<family>.ttf or <dir>/<family>-Bold.ttf.
  static std::string FilePath(const std::string& family, bool bold);

  bool loaded() const { return loaded_; }
  const std::string& path() const { return path_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

  // Metrics in pixels for a font size (the em size in pixels).
  float Advance(uint32_t codepoint, float size) const;
  float Kerning(uint32_t a, uint32_t b, float size) const;
  float Ascent(float size) const;
  float Descent(float size) const;  // positive: how far glyphs reach below the baseline
  float LineGap(float size) const;
  float LineHeight(float size) const { return Ascent(size) + Descent(size) + LineGap(size); }
  // One line of text drawn as coverage (0..255, row 0 at the top), as wide as its advances and as
  // high as the face's ascent plus descent. An unloaded face gives an empty picture of that size.
  void Rasterize(std::string_view text, float size, int& width, int& height, std::vector<uint8_t>& coverage) const;

  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

 private:
  bool Load(const std::string& path);
  float Scale(float size) const;
  int GlyphIndex(uint32_t cp) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loaded_ = false;
  std::string path_;
  std::vector<unsigned char> bytes_;
  int ascent_ = 800, descent_ = -200, lineGap_ = 0, unitsPerEm_ = 1000;
  mutable std::unordered_map<uint32_t, int> advanceCache_;  // font units
  mutable std::unordered_map<uint32_t, int> glyphCache_;
};

// UTF-8 to code points; invalid sequences become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, uint32_t cp);
// The text with every invalid sequence replaced by U+FFFD (valid text comes back unchanged).
std::string SanitizeUtf8(std::string_view text);

struct StyledChar {
  uint32_t cp = 0;
  FontStyle style = FontStyle::Normal;
  float size = 14;
  Color color;
  bool colored = false;  // a <color> tag set the colour (otherwise the element's colour applies)
};

// Splits text into styled characters. With rich text, <b>, <i>, <color=#rgb|#rrggbb|#rrggbbaa|name>
// and <size=n> (each closed by </b>, </i>, </color>, </size>) style what they enclose; a tag that
// is not one of these, or is malformed, stays as literal text.
std::vector<StyledChar> ParseRichText(std::string_view text, bool richText, FontStyle baseStyle, float size);
// The text without its markup.
std::string StripRichText(std::string_view text);

struct TextRun {
  std::string text;  // UTF-8
  FontStyle style = FontStyle::Normal;
  float size = 14;
  Color color;
  bool colored = false;
  float x = 0;  // from the line's left edge
  float width = 0;
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
  float height = 0;  // line height with the line spacing
  float ascent = 0;
  float top = 0;  // distance from the top of the text block
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // all lines
};

// Lays the characters out in lines: explicit line breaks, and, with maxWidth > 0, word wrapping
// (a word longer than a line breaks between characters).
TextLayout LayoutText(const std::vector<StyledChar>& chars, const std::string& family, float maxWidth,
                      float lineSpacing);

}  // namespace engine::ui
