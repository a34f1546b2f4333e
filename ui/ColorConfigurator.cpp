/*
 * Turns lists of paint jobs into pooled swatch buttons that double as the tabs of the list. A
 * rebuild parks the swatches of both pools, then fills each section from its own pool and adds
 * every button it gets to the shared tab list. A tap runs from the button to SwitchToTab on the
 * list, which selects the tab and then announces it through OnColorButton.
 */
#include "ui/ColorConfigurator.h"

#include "platform/core/GameObject.h"

namespace Kit::UI {

void ColorConfigButton::Initialize(const Client::CarMaterial& carMaterial, ColorConfigurator* owner) {
  carMaterial_ = carMaterial;
  colorConfigurator.Reset(owner);
  tabPage.Reset(owner);
  if (engine::ui::Image* i = img.get()) i->SetColor(carMaterial.UIColor);
  if (engine::ui::Image* gloss = glossOverlay.get())
    gloss->gameObject()->SetActive(carMaterial.Type != Client::CarMaterialType::Matte);
  if (engine::ui::Button* b = btn.get()) {
    // Pooled swatches pass through here again on reuse. Without this, the old listener would stay
    // and one tap would select the swatch twice.
    b->onClick.RemoveAllListeners();
    // The listener looks the swatch up at each tap instead of holding a bare pointer, so a tap
    // does nothing once the swatch or its list is gone.
    engine::Ref<ColorConfigButton> self(this);
    b->onClick.AddListener([self] {
      ColorConfigButton* me = self.get();
      if (!me) return;
      if (ColorConfigurator* list = me->colorConfigurator.get()) list->SwitchToTab(me);
    });
  }
}

void ColorConfigButton::VisitFields(engine::Fields& f) {
  Tab::VisitFields(f);
  f("img", img)("glossOverlay", glossOverlay)("btn", btn)("colorConfigurator", colorConfigurator);
}

void ColorConfigurator::Park() {
  availablePool.DeactivateAll();
  otherPool.DeactivateAll();
}

void ColorConfigurator::Fill(const Materials& materials, WidgetPool<ColorConfigButton>& pool,
                             engine::Transform* container) {
  pool.parent.Reset(container);
  pool.disabledParent = disabledButtons;
  pool.templateItem = clrTemplate;
  pool.Initialize(20);
  for (const auto& m : materials) {
    ColorConfigButton* button = pool.Get();
    if (!button) continue;
    button->Initialize(m, this);
    tabs.emplace_back(button);
  }
}

void ColorConfigurator::GenerateColors(const Materials& available, const Materials& other, bool keepColorAvailability) {
  Park();
  // Fill only appends, so the old entries must go first or reused swatches would be listed twice.
  tabs.clear();
  Fill(available, availablePool, availableColorsTransform.get());
  Fill(other, otherPool, otherColorsTransform.get());
  // Runs after both fills, so that the tab setup covers the swatches of both sections.
  SetupTabs();
  if (Page* p = availablePage.get()) p->RebuildImmediate();
  if (Page* p = otherPage.get()) p->RebuildImmediate();
  for (auto& go : paintAvailabiltyGO)
    if (engine::GameObject* g = go.get()) g->SetActive(keepColorAvailability);
}

void ColorConfigurator::GenerateColors(const Materials& available) {
  Park();
  Fill(available, availablePool, availableColorsTransform.get());
  if (Page* p = availablePage.get()) p->RebuildImmediate();
}

void ColorConfigurator::SwitchToTab(Tab* tab) {
  TabPage::SwitchToTab(tab);
  // Listeners run after the base class has switched, and receive null when the tab is not a
  // ColorConfigButton.
  OnColorButton.Invoke(dynamic_cast<ColorConfigButton*>(tab));
}

void ColorConfigurator::VisitFields(engine::Fields& f) {
  TabPage::VisitFields(f);
  f("availablePage", availablePage)("otherPage", otherPage)("availableColorsTransform", availableColorsTransform)(
      "otherColorsTransform", otherColorsTransform)("disabledButtons", disabledButtons)("clrTemplate", clrTemplate)(
      "paintAvailabiltyGO", paintAvailabiltyGO);
}

}  // namespace Kit::UI
