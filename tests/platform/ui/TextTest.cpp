/*
 * Checks text from bytes to placed lines: UTF-8 decoding, rich text markup, font advances, and
 * then wrapping, best fit and alignment of a Text component. The first three groups call free
 * functions or FontFace directly and need no canvas. The later ones use the UI fixture and derive
 * their expected values from the font's own measurements, such as LineHeight and preferredWidth,
 * so they do not depend on exact glyph sizes.
 */
#include "UiFixture.h"

#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

TEST(Utf8, DecodesCzechAndReplacesBrokenSequences) {
  EXPECT_EQ(DecodeUtf8("Příliš").size(), 6u);
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape \xC5. That byte opens a two-byte sequence, but b cannot continue it, so the lone byte
  // is replaced and b is kept. \xFF is not valid anywhere in UTF-8.
  auto broken = DecodeUtf8(
      "a\xC5"
      "b\xFF");
  ASSERT_EQ(broken.size(), 4u);
  EXPECT_EQ(broken[0], 'a');
  EXPECT_EQ(broken[1], 0xFFFDu);
  EXPECT_EQ(broken[2], 'b');
  EXPECT_EQ(broken[3], 0xFFFDu);
  EXPECT_EQ(DecodeUtf8("\xE2\x82").back(), 0xFFFDu);  // cut at the end
}

TEST(RichText, TagsStyleWhatTheyEncloseAndUnknownTagsStayLiteral) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // A known tag with an unreadable value stays as text, but its closing tag is still removed. For
  // an unknown tag such as u, both ends stay.
  const Case cases[] = {
      {"<b>Bold</b> plain", "Bold plain"},
      {"<color=#ff0000>red</color>", "red"},
      {"<color=#f00>red</color>", "red"},
      {"<i>x</i><size=30>y</size>", "xy"},
      {"a < b", "a < b"},
      {"<color=nothex>c</color>", "<color=nothex>c"},
      {"<u>under</u>", "<u>under</u>"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;

  // The result holds one entry per visible character with its style already worked out, so the
  // tags themselves take up no entries. After a closing tag the style passed in applies again.
  auto chars = ParseRichText("<b>B</b><color=#00ff00>g</color>n", true, FontStyle::Normal, 20);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].style, FontStyle::Bold);
  EXPECT_TRUE(chars[1].colored);
  EXPECT_EQ(chars[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(chars[2].style, FontStyle::Normal);
  EXPECT_FALSE(chars[2].colored);
  // Without rich text the markup is text.
  EXPECT_EQ(ParseRichText("<b>B</b>", false, FontStyle::Normal, 20).size(), 8u);
}

TEST(FontMetrics, TheBundledFaceIsLoadedAndBoldIsWider) {
  const FontFace& regular = FontFace::Get(FontFace::kDefaultFamily, FontStyle::Normal);
  const FontFace& bold = FontFace::Get(FontFace::kDefaultFamily, FontStyle::Bold);
  // Asserted rather than expected, since the comparisons of advances below mean nothing without
  // both faces.
  ASSERT_TRUE(regular.loaded()) << regular.path();
  ASSERT_TRUE(bold.loaded()) << bold.path();
  EXPECT_NE(regular.path().find("app/fonts"), std::string::npos);
  EXPECT_GT(bold.Advance('W', 20), regular.Advance('W', 20));
  // Advances scale linearly with the size; accented Czech letters have glyphs of their own width.
  EXPECT_NEAR(regular.Advance('a', 40), 2 * regular.Advance('a', 20), 1e-4);
  EXPECT_GT(regular.Advance(0x0159 /* ř */, 20), 0);
}

TEST_F(UiTest, TextWrapsAtSpacesBreaksLongWordsAndFitsItsPreferredSize) {
  auto* rt = Rect("label", canvasGo, {0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 1});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("one two three");
  auto* fitter = rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  float oneLine = FontFace::Get(FontFace::kDefaultFamily, FontStyle::Normal).LineHeight(20);
  EXPECT_NEAR(rt->size().y, oneLine, 0.01f);
  EXPECT_NEAR(rt->size().x, text->preferredWidth(), 0.01f);
  ASSERT_EQ(text->Layout().lines.size(), 1u);

  // Narrower than the text: words wrap, the height follows.
  fitter->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
  rt->SetSizeDelta({text->preferredWidth() * 0.6f, rt->sizeDelta().y});
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  auto layout = text->Layout();
  ASSERT_EQ(layout.lines.size(), 2u);
  // The space at which the line breaks belongs to neither line.
  EXPECT_EQ(layout.lines[0].runs[0].text, "one two");
  EXPECT_EQ(layout.lines[1].runs[0].text, "three");
  EXPECT_NEAR(rt->size().y, 2 * oneLine, 0.01f);

  // A word longer than the line breaks between characters.
  text->SetText("abcdefghijklmnopqrstuvwxyz");
  // Layout follows the new text and width without a rebuild. The added 0.01 only allows for
  // rounding.
  rt->SetSizeDelta({60, 1000});
  EXPECT_GT(text->Layout().lines.size(), 2u);
  for (const auto& line : text->Layout().lines) EXPECT_LE(line.width, 60.01f);
}

TEST_F(UiTest, BestFitShrinksWrappedTextUntilNoWordIsSplit) {
  auto* rt = Rect("label", canvasGo, {0, 1}, {0, 1}, {0, 0}, {100, 80}, {0, 1});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 8;
  text->resizeTextMaxSize = 28;
  // Two lines of 28 would hold it in height, but only by splitting the word.
  text->SetText("Description");
  const int size = text->effectiveFontSize();
  // The word must end up smaller than the maximum, yet whole on one line no wider than the box.
  // The exact size depends on the font, so only its range is checked.
  EXPECT_LT(size, 28);
  EXPECT_GE(size, 8);
  ASSERT_EQ(text->Layout().lines.size(), 1u);
  EXPECT_LE(text->Layout().width, 100.01f);
  // Words that fit are wrapped at the largest size.
  text->SetText("I am in");
  EXPECT_EQ(text->effectiveFontSize(), 28);
  // A word too long even at the smallest size keeps the smallest size.
  text->SetText("abcdefghijklmnopqrstuvwxyzabcdefghij");
  EXPECT_EQ(text->effectiveFontSize(), 8);
}

TEST_F(UiTest, AlignmentPlacesLinesInsideTheRectangle) {
  auto* rt = Rect("label", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {300, 100});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("Hi");
  float w = text->preferredWidth();
  float h = text->preferredHeight();
  struct Case {
    TextAnchor anchor;
    float x, top;
  };
  // x is measured from the left edge and top downwards from the upper edge, unlike the upward y of
  // rectangles. Centring splits the free space, 300 - w and 100 - h, in half; the lower right
  // corner takes all of it.
  const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                        {TextAnchor::MiddleCenter, (300 - w) / 2, (100 - h) / 2},
                        {TextAnchor::LowerRight, 300 - w, 100 - h}};
  for (const auto& c : cases) {
    text->SetAlignment(c.anchor);
    auto l = text->Layout();
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.lines[0].runs[0].x, c.x, 0.01f);
    EXPECT_NEAR(l.lines[0].top, c.top, 0.01f);
  }
}

}  // namespace
}  // namespace uitest
