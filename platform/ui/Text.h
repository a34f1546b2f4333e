#pragma once
// Text elements: UTF-8 text with a size, style, colour, alignment, wrapping and rich-text markup,
// measured with the bundled font so layouts match what the renderer draws.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutCore.h"

namespace engine::ui {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
  ENGINE_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int s);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on);
  std::string fontFamily = FontFace::kDefaultFamily;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // The text without markup (what a reader sees).
  std::string plainText() const;
  // Lines placed in the rectangle: run x from the rectangle's left edge, line top from its top
  // edge, after alignment, wrapping, best fit and vertical truncation.
  TextLayout Layout() const;
  // The font size actually used (differs from fontSize with best fit).
  int effectiveFontSize() const;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }

  void VisitFields(Fields& f) override;

 private:
  void Changed();
  TextLayout Measure(float size, float maxWidth) const;
  // The width of the widest word at `size` (what wrapping cannot break without splitting it).
  float WidestWord(float size) const;
  std::string text_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  float lineSpacing_ = 1;
  bool supportRichText_ = true;
};

}  // namespace engine::ui
