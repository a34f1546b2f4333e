#pragma once
// The navigation bar tabs of the VIP rooms: home, car list, description, gallery and contact. They
// show the room's own artwork and texts; only the home tab follows the selection, offering the
// selected car's paint jobs.
#include <memory>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SizeFitters.h"
#include "ui/ColorConfigurator.h"
#include "ui/Tabs.h"

class VIP_HomeTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(VIP_HomeTab)
 public:
  engine::Ref<Kit::UI::ColorConfigurator> colorConfigurator;

  void Initialize() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  // Each time the tab starts to show: the selected car's paint jobs, stocked and others.
  void SetupView();
  void ColorSelected(Kit::UI::ColorConfigButton* button);
  engine::EventToken colorToken_ = 0;
};

class VIP_CarListTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(VIP_CarListTab)
};

class VIP_DescriptionTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(VIP_DescriptionTab)
 public:
  void Initialize() override;
};

class VIP_ContactTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(VIP_ContactTab)
};

// One picture of the VIP gallery, its rectangle keeping the picture's proportions.
class VIP_StaticImage : public engine::Component {
  ENGINE_COMPONENT(VIP_StaticImage)
 public:
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::AspectRatioFitter> aspect;
  std::shared_ptr<engine::Texture2D> sprite;

  // Remembers the picture and shows it.
  void Init(std::shared_ptr<engine::Texture2D> _sprite);
  void VisitFields(engine::Fields& f) override;
};

class VIP_GalleryTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(VIP_GalleryTab)
 public:
  // The room's pictures, in the order they are shown.
  std::vector<std::shared_ptr<engine::Texture2D>> images;
  engine::Ref<engine::Transform> gallery;
  engine::Ref<VIP_StaticImage> imageTemplate;

  void Initialize() override;
  void VisitFields(engine::Fields& f) override;
};
