#pragma once
// The paint list: a car's paint jobs as colour swatches in two sections, the ones the dealer stocks
// the model in and the others. The swatches are the tabs of the list; tapping one selects it and
// tells the listeners which paint job it stands for.
#include <vector>

#include "catalogue/CarConfiguration.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "ui/Pools.h"
#include "ui/Tabs.h"

namespace Kit::UI {

class ColorConfigurator;

class ColorConfigButton : public Tab, public IPoolable {
  ENGINE_COMPONENT(ColorConfigButton)
 public:
  engine::Ref<engine::ui::Image> img;
  engine::Ref<engine::ui::Image> glossOverlay;
  engine::Ref<engine::ui::Button> btn;
  engine::Ref<ColorConfigurator> colorConfigurator;

  const Client::CarMaterial& CarMaterial() const { return carMaterial_; }

  using Tab::Initialize;
  // Shows the paint job: the swatch in its colour, the gloss over every finish but matte, and a tap
  // that selects this swatch in the list.
  void Initialize(const Client::CarMaterial& carMaterial, ColorConfigurator* owner);

  // The pool parks and takes swatches by moving them; they keep their own state.
  void Activate() override {}
  void DeActivate() override {}
  void VisitFields(engine::Fields& f) override;

 private:
  Client::CarMaterial carMaterial_;
};

class ColorConfigurator : public TabPage {
  ENGINE_COMPONENT(ColorConfigurator)
 public:
  using Materials = std::vector<Client::CarMaterial>;

  WidgetPool<ColorConfigButton> availablePool;
  WidgetPool<ColorConfigButton> otherPool;
  engine::Ref<Page> availablePage;
  engine::Ref<Page> otherPage;
  engine::Ref<engine::Transform> availableColorsTransform;
  engine::Ref<engine::Transform> otherColorsTransform;
  engine::Ref<engine::Transform> disabledButtons;
  engine::Ref<ColorConfigButton> clrTemplate;
  engine::Event<ColorConfigButton*> OnColorButton;
  // Headings and notes of the two sections.
  std::vector<engine::Ref<engine::GameObject>> paintAvailabiltyGO;

  // Both sections, the swatches becoming the list's only tabs; the headings show only with
  // keepColorAvailability.
  void GenerateColors(const Materials& available, const Materials& other, bool keepColorAvailability);
  // One section; the tab list keeps what it had and the headings stay as they are.
  void GenerateColors(const Materials& available);
  void SwitchToTab(Tab* tab) override;
  void VisitFields(engine::Fields& f) override;

 private:
  void Park();
  void Fill(const Materials& materials, WidgetPool<ColorConfigButton>& pool, engine::Transform* container);
};

}  // namespace Kit::UI
