/*
 * Measures styled text and places its lines in the rectangle. Measuring goes through ParseRichText
 * and LayoutText throughout, so preferred sizes, best fit and the final layout break lines alike.
 * Layout picks the font size, wraps, drops lines that do not fit and aligns what is left, in that
 * order. The setters ignore an equal value and otherwise mark the graphic dirty.
 */
#include "platform/ui/Text.h"

#include <algorithm>

namespace engine::ui {

// For changes that can alter the measured size, so the layout system is told as well as the
// graphic.
void Text::Changed() {
  SetAllDirty();
  if (auto* rt = rectTransform()) LayoutRebuilder::NotifyRectChanged(rt);
}

void Text::SetText(const std::string& t) {
  if (text_ == t) return;
  text_ = t;
  Changed();
}
void Text::SetFontSize(int s) {
  if (fontSize_ == s) return;
  fontSize_ = s;
  Changed();
}
void Text::SetFontStyle(FontStyle s) {
  if (fontStyle_ == s) return;
  fontStyle_ = s;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  if (alignment_ == a) return;
  alignment_ = a;
  // Alignment moves lines but leaves the preferred size as it was, so no layout notice is needed.
  SetAllDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  if (horizontalOverflow_ == m) return;
  horizontalOverflow_ = m;
  Changed();
}
void Text::SetLineSpacing(float s) {
  if (lineSpacing_ == s) return;
  lineSpacing_ = s;
  Changed();
}
void Text::SetSupportRichText(bool on) {
  if (supportRichText_ == on) return;
  supportRichText_ = on;
  Changed();
}

std::string Text::plainText() const {
  if (!supportRichText_) return text_;
  return StripRichText(text_);
}

// A maxWidth of 0 means no wrapping.
TextLayout Text::Measure(float size, float maxWidth) const {
  auto chars = ParseRichText(text_, supportRichText_, fontStyle_, size);
  return LayoutText(chars, fontFamily, maxWidth, lineSpacing_);
}

// Splits at spaces, tabs and newlines and lays each word out unwrapped, keeping per-character
// styles so that markup counts towards the width. Text without words gives 0.
float Text::WidestWord(float size) const {
  auto chars = ParseRichText(text_, supportRichText_, fontStyle_, size);
  float widest = 0;
  std::vector<StyledChar> word;
  auto flush = [&] {
    if (word.empty()) return;
    widest = std::max(widest, LayoutText(word, fontFamily, 0, lineSpacing_).width);
    word.clear();
  };
  for (const StyledChar& c : chars) {
    if (c.cp == ' ' || c.cp == '\n' || c.cp == '\t') flush();
    else word.push_back(c);
  }
  // The last word has no separator after it.
  flush();
  return widest;
}

float Text::preferredWidth() const { return Measure(static_cast<float>(fontSize_), 0).width; }

float Text::preferredHeight() const {
  float width = 0;
  if (horizontalOverflow_ == HorizontalWrapMode::Wrap)
    if (auto* rt = rectTransform()) width = std::max(1.0f, rt->size().x);
  return Measure(static_cast<float>(fontSize_), width).height;
}

int Text::effectiveFontSize() const {
  if (!resizeTextForBestFit) return fontSize_;
  auto* rt = rectTransform();
  if (!rt) return fontSize_;
  Vector2 s = rt->size();
  bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
  // Binary search for the largest size that fits, relying on a larger size never fitting where a
  // smaller one fails. With 10..40 it tries 25, then 32 or 33 if that fits, or 17 if not. best
  // starts at the minimum, which is used when nothing fits.
  int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize), best = lo;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    TextLayout l = Measure(static_cast<float>(mid), wrap ? s.x : 0);
    // A size fits when the lines fit and, wrapped, no word had to be split between lines.
    if (l.height <= s.y + 0.001f && l.width <= s.x + 0.001f && (!wrap || WidestWord(static_cast<float>(mid)) <= s.x + 0.001f)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

TextLayout Text::Layout() const {
  auto* rt = rectTransform();
  Vector2 s = rt ? rt->size() : Vector2{};
  float size = static_cast<float>(effectiveFontSize());
  TextLayout l = Measure(size, horizontalOverflow_ == HorizontalWrapMode::Wrap ? std::max(1.0f, s.x) : 0);
  if (verticalOverflow == VerticalWrapMode::Truncate) {
    // Lines that do not fit the rectangle are dropped (the first line always stays).
    size_t keep = 0;
    for (size_t i = 0; i < l.lines.size(); ++i) {
      if (i > 0 && l.lines[i].top + l.lines[i].height > s.y + 0.001f) break;
      keep = i + 1;
    }
    l.lines.resize(keep);
    // The height must shrink with the lines, as vertical alignment below works from it.
    l.height = l.lines.empty() ? 0 : l.lines.back().top + l.lines.back().height;
  }
  // The anchor counts row by row in threes: 5 gives column 2 and row 1, so hAlign is 1 (right) and
  // vAlign 0.5 (middle). Text larger than the rectangle gets a negative offset and spills over
  // accordingly.
  int a = static_cast<int>(alignment_);
  float hAlign = static_cast<float>(a % 3) * 0.5f;
  float vAlign = static_cast<float>(a / 3) * 0.5f;
  float dy = (s.y - l.height) * vAlign;
  for (auto& line : l.lines) {
    float dx = (s.x - line.width) * hAlign;
    for (auto& run : line.runs) run.x += dx;
    line.top += dy;
  }
  return l;
}

void Text::VisitFields(Fields& f) {
  VisitGraphic(f);
  f("text", text_)("fontSize", fontSize_)("fontStyle", fontStyle_)("alignment", alignment_)(
      "horizontalOverflow", horizontalOverflow_)("verticalOverflow", verticalOverflow)("lineSpacing", lineSpacing_)(
      "supportRichText", supportRichText_)("font", fontFamily)("resizeTextForBestFit", resizeTextForBestFit)(
      "resizeTextMinSize", resizeTextMinSize)("resizeTextMaxSize", resizeTextMaxSize);
}

}  // namespace engine::ui
