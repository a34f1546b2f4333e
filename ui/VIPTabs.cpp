/*
 * Fills the VIP tabs with content. The home tab passes the configurator's materials to the colour
 * buttons and sends a clicked button's material back as the paint job, while the gallery tab
 * clones a template for each picture. The colour lists are rebuilt through preShow, but the
 * gallery copies are made during Initialize, so its images must be set before that.
 */
#include "ui/VIPTabs.h"

#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "ui/UIManager.h"

void VIP_HomeTab::Initialize() {
  NavbarTab::Initialize();
  engine::Log::Info("[UI] initializing VIP home tab");
  engine::Ref<VIP_HomeTab> self(this);
  // The token is kept so that OnDestroy can remove this handler from the colour configurator.
  if (auto* colors = colorConfigurator.get())
    colorToken_ = colors->OnColorButton.Add([self](Kit::UI::ColorConfigButton* button) {
      if (self) self->ColorSelected(button);
    });
  preShow.Add([self] {
    if (self) self->SetupView();
  });
}

void VIP_HomeTab::OnDestroy() {
  if (auto* colors = colorConfigurator.get()) colors->OnColorButton.Remove(colorToken_);
}

void VIP_HomeTab::SetupView() {
  auto* ui = Platform::P::UIManager();
  // With no car selected the method returns early and leaves the colour buttons as they are.
  if (!ui || !ui->selection.car()) return;
  auto* configurator = Platform::P::Configurator();
  auto* colors = colorConfigurator.get();
  if (!configurator || !colors) return;
  std::vector<Client::CarMaterial> available, other;
  configurator->GetMaterials(available, other);
  colors->GenerateColors(available, other, true);
}

void VIP_HomeTab::ColorSelected(Kit::UI::ColorConfigButton* button) {
  if (!button) return;
  if (auto* configurator = Platform::P::Configurator()) configurator->SetPaintjob(button->CarMaterial());
}

void VIP_HomeTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("colorConfigurator", colorConfigurator);
}

void VIP_DescriptionTab::Initialize() {
  NavbarTab::Initialize();
  engine::Log::Info("[UI] initializing VIP description tab");
}

void VIP_StaticImage::Init(std::shared_ptr<engine::Texture2D> _sprite) {
  sprite = std::move(_sprite);
  if (auto* img = image.get()) img->SetSprite(sprite);
  // The casts avoid integer division: 1920 by 1080 gives about 1.78 instead of 1. A missing
  // picture or a zero height leaves the ratio alone.
  if (auto* fitter = aspect.get(); fitter && sprite && sprite->height() > 0)
    fitter->aspectRatio = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
}

void VIP_StaticImage::VisitFields(engine::Fields& f) { f("image", image)("aspect", aspect); }

void VIP_GalleryTab::Initialize() {
  NavbarTab::Initialize();
  VIP_StaticImage* original = imageTemplate.get();
  engine::Transform* parent = gallery.get();
  if (!original || !parent) return;
  for (const auto& picture : images) {
    engine::GameObject* copy = engine::Object::Instantiate(original->gameObject(), parent);
    // The copy is switched on explicitly, so the template itself can stay inactive.
    copy->SetActive(true);
    if (auto* shown = copy->GetComponent<VIP_StaticImage>()) shown->Init(picture);
  }
}

void VIP_GalleryTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("gallery", gallery)("imageTemplate", imageTemplate);
}
