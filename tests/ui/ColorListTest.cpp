/*
 * Tests the two ways of choosing a car's colour: a list of ready paint jobs shown as swatches, and
 * a picker with hue, saturation and brightness sliders. PaintList and Picker each assemble their
 * widgets by hand on the canvas, subscribe to the component's event and collect what it reports.
 * The list tests follow swatches from the template into their sections and the tabs list, with a
 * tap reporting the paint job. The picker tests follow a colour into the components, sliders,
 * preview and gradients, and back out again.
 */
#include "UiAppFixture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "ui/ColorConfigurator.h"
#include "ui/ColorPicker.h"

namespace uiapp {
namespace {

using Client::CarMaterial;
using Client::CarMaterialType;
using Kit::UI::ColorConfigButton;
using Kit::UI::ColorConfigurator;
using Kit::UI::ColorPicker;

// Makes a paint job with its own new material, so no two jobs share one. The finish defaults to
// Metalic, which leaves the gloss overlay visible on the swatch.
CarMaterial Job(const std::string& name, Color c, CarMaterialType type = CarMaterialType::Metalic) {
  CarMaterial m;
  m.HumanName = name;
  m.UIColor = c;
  m.Type = type;
  m.Material = std::make_shared<Material>();
  return m;
}

// The configurator copies swatches from a template into the Available or Other section. The tests
// read the sections' children and the tabs list side by side, because the two do not always agree.
class PaintList : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    GameObject* listGo = GameObject::Create("Colors", canvasGo);
    RectTransform::Of(listGo)->Stretch();
    listGo->AddComponent<CanvasGroup>();
    availableGo = GameObject::Create("Available", listGo);
    otherGo = GameObject::Create("Other", listGo);
    GameObject* parked = GameObject::Create("Parked", listGo);
    // An inactive parent keeps the template and unused swatches out of sight and out of the
    // sections' child counts.
    parked->SetActive(false);
    heading = GameObject::Create("Heading", listGo);
    // The swatch: always shown, tappable while not the selected one.
    GameObject* swatch = GameObject::Create("Swatch", parked);
    RectTransform::Of(swatch)->Set({0, 0}, {0, 0}, {0, 0}, {80, 80});
    swatch->AddComponent<CanvasGroup>();
    auto* image = swatch->AddComponent<Image>();
    auto* button = swatch->AddComponent<Button>();
    GameObject* gloss = GameObject::Create("Gloss", swatch);
    auto* glossImage = gloss->AddComponent<Image>();
    auto* t = swatch->AddComponent<ColorConfigButton>();
    t->img.Reset(image);
    t->btn.Reset(button);
    t->glossOverlay.Reset(glossImage);
    t->hiddenAlpha = 1;
    t->fadeTime = 0.1f;
    t->disableInteractions = false;
    list = listGo->AddComponent<ColorConfigurator>();
    list->availableColorsTransform.Reset(availableGo->transform());
    list->otherColorsTransform.Reset(otherGo->transform());
    list->disabledButtons.Reset(parked->transform());
    list->clrTemplate.Reset(t);
    list->paintAvailabiltyGO.emplace_back(heading);
    // Records the taps in order. A null button is noted as "?" so that the comparison fails
    // instead of the test crashing.
    list->OnColorButton.Add([this](ColorConfigButton* b) { tapped.push_back(b ? b->CarMaterial().HumanName : "?"); });
    Frames(1);
  }
  ColorConfigButton* Swatch(GameObject* section, int i) {
    // The index is the swatch's place within its section, not in tabs. The child must exist, so
    // tests check childCount beforehand.
    return section->transform()->GetChild(i)->gameObject()->GetComponent<ColorConfigButton>();
  }
  ColorConfigurator* list = nullptr;
  GameObject* availableGo = nullptr;
  GameObject* otherGo = nullptr;
  GameObject* heading = nullptr;
  std::vector<std::string> tapped;
};

TEST_F(PaintList, TwoSectionsHoldTheSwatchesAndATapReportsThePaintJob) {
  list->GenerateColors({Job("white", Color::white(), CarMaterialType::Matte), Job("red", Color::red())},
                       {Job("black", Color::black(), CarMaterialType::NonMetalic)}, true);
  ASSERT_EQ(availableGo->transform()->childCount(), 2);
  ASSERT_EQ(otherGo->transform()->childCount(), 1);
  EXPECT_EQ(list->tabs.size(), 3u);
  EXPECT_TRUE(heading->activeSelf());
  ColorConfigButton* red = Swatch(availableGo, 1);
  EXPECT_EQ(red->img->color(), Color::red());
  // Gloss over every finish but matte.
  EXPECT_FALSE(Swatch(availableGo, 0)->glossOverlay->gameObject()->activeSelf());
  EXPECT_TRUE(red->glossOverlay->gameObject()->activeSelf());
  EXPECT_TRUE(Swatch(otherGo, 0)->glossOverlay->gameObject()->activeSelf());

  red->btn->Press();
  // Four steps of 0.1 s outlast the 0.1 s fade, so the first change of swatch is over before the
  // next tap.
  Frames(4, 0.1f);
  Swatch(otherGo, 0)->btn->Press();
  Frames(4, 0.1f);
  EXPECT_EQ(tapped, (std::vector<std::string>{"red", "black"}));
  // Both sections share one selection: picking from Other replaces the choice made in Available.
  EXPECT_EQ(list->current.get(), Swatch(otherGo, 0));
}

// The call with two lists replaces the tabs: three become one. The call with a single list appends
// instead, so 1 + 2 gives three tabs while the section shows just the two new swatches.
TEST_F(PaintList, RefillingLeavesOnlyTheNewSwatchesAsTabsUnlessItIsTheOneSectionList) {
  list->GenerateColors({Job("a", Color::white()), Job("b", Color::red())}, {Job("c", Color::black())}, true);
  list->GenerateColors({Job("d", Color::white())}, {}, false);
  ASSERT_EQ(list->tabs.size(), 1u);
  // tabs stores a base type. The cast holds because the list makes its entries from clrTemplate,
  // which is a ColorConfigButton.
  EXPECT_EQ(static_cast<ColorConfigButton*>(list->tabs[0].get())->CarMaterial().HumanName, "d");
  // The old selection went with its swatch, so the first new one becomes current without a tap.
  EXPECT_EQ(list->current.get(), list->tabs[0].get());
  EXPECT_EQ(availableGo->transform()->childCount(), 1);
  EXPECT_EQ(otherGo->transform()->childCount(), 0);
  EXPECT_FALSE(heading->activeSelf());

  // The one-section list adds to the tabs it had and leaves the headings alone.
  list->GenerateColors({Job("e", Color::white()), Job("f", Color::red())});
  EXPECT_EQ(list->tabs.size(), 3u);
  EXPECT_EQ(availableGo->transform()->childCount(), 2);
  EXPECT_FALSE(heading->activeSelf());
}

// Wires a picker to three sliders, a preview image and two gradients. The picker works in
// components from 0 to 1 while the sliders run to 360, so the checks convert between the two
// scales.
class Picker : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    GameObject* go = GameObject::Create("Picker", canvasGo);
    auto slider = [&](const char* name) {
      auto* s = GameObject::Create(name, go)->AddComponent<Slider>();
      s->SetMaxValue(360);
      return s;
    };
    hue = slider("Hue");
    sat = slider("Saturation");
    bri = slider("Brightness");
    preview = GameObject::Create("Preview", go)->AddComponent<Image>();
    satGradient = GameObject::Create("SatBack", go)->AddComponent<UIGradient>();
    briGradient = GameObject::Create("BriBack", go)->AddComponent<UIGradient>();
    picker = go->AddComponent<ColorPicker>();
    picker->linearHueSlider.Reset(hue);
    picker->saturationSlider.Reset(sat);
    picker->brightnessSlider.Reset(bri);
    picker->colorImage.Reset(preview);
    picker->saturationBackgroundGradient.Reset(satGradient);
    picker->brightnessBackgroundGradient.Reset(briGradient);
    // Subscribed before the first frame, so the colour that the picker applies on starting is
    // recorded too.
    picker->onColorChanged.Add([this](Color c) { colors.push_back(c); });
    Frames(1);
  }
  Slider *hue = nullptr, *sat = nullptr, *bri = nullptr;
  Image* preview = nullptr;
  UIGradient *satGradient = nullptr, *briGradient = nullptr;
  ColorPicker* picker = nullptr;
  std::vector<Color> colors;
};

// Compares by channel with a small tolerance, since converting through hue, saturation and
// brightness rounds.
static void ExpectColor(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-4f);
  EXPECT_NEAR(a.g, b.g, 1e-4f);
  EXPECT_NEAR(a.b, b.b, 1e-4f);
  EXPECT_NEAR(a.a, b.a, 1e-4f);
}

TEST_F(Picker, StartsAtPureRedAndColoursMoveTheSliders) {
  ASSERT_EQ(colors.size(), 1u);  // applied once at start
  ExpectColor(colors[0], Color::red());
  // For the half-bright blue, hue 2/3 puts its slider at 240, full saturation at 360 and
  // brightness 0.5 at 180. Grey has no hue of its own, and the picker reports 0 for it.
  const struct {
    Color in;
    float h, s, b;
  } cases[] = {
      {Color::red(), 0, 1, 1},
      {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f},
      {{0, 0, 0.5f, 1}, 2.0f / 3.0f, 1, 0.5f},
  };
  for (const auto& c : cases) {
    colors.clear();
    picker->SetColor(c.in);
    // The components are set one after another and each one raises the event, so a listener gets
    // three calls for a single SetColor and must not take the first as the final colour.
    EXPECT_EQ(colors.size(), 3u);  // once per component
    EXPECT_NEAR(picker->GetHue(), c.h, 1e-4f);
    EXPECT_NEAR(picker->GetSaturation(), c.s, 1e-4f);
    EXPECT_NEAR(picker->GetBrightness(), c.b, 1e-4f);
    EXPECT_NEAR(hue->value(), c.h * 360, 1e-2f);
    EXPECT_NEAR(sat->value(), c.s * 360, 1e-2f);
    EXPECT_NEAR(bri->value(), c.b * 360, 1e-2f);
    ExpectColor(picker->GetColor(), c.in);
    ExpectColor(preview->color(), c.in);
  }
}

// Saturation 1.3 becomes 1 and brightness -0.2 becomes 0, so the resulting colour is black. The
// saturation gradient still runs from white to green, the hue at 1/3, which shows that it ignores
// the current brightness; the brightness gradient runs from black to that same green.
TEST_F(Picker, SliderValuesAreClampedAndTheBackgroundsShowTheReachableColours) {
  // The component methods take values from 0 to 1, unlike the sliders, and are called directly
  // here to get past the sliders' own limits.
  picker->HueChanged(1.0f / 3.0f);
  picker->SaturationChanged(1.3f);
  picker->BrightnessChanged(-0.2f);
  EXPECT_FLOAT_EQ(picker->GetSaturation(), 1);
  EXPECT_FLOAT_EQ(picker->GetBrightness(), 0);
  ExpectColor(picker->GetColor(), Color::black());
  ExpectColor(satGradient->color1, Color::white());
  ExpectColor(satGradient->color2, Color::green());
  ExpectColor(briGradient->color1, Color::black());
  ExpectColor(briGradient->color2, Color::green());
}

}  // namespace
}  // namespace uiapp
