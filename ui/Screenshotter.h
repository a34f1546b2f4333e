#pragma once
// The screenshot button: takes a photo through the UI manager for its kind of showroom, and the
// preview page that shows the picture once it has arrived, with its save and share buttons.
#include "catalogue/Manifest.h"
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SizeFitters.h"
#include "platform/ui/Text.h"
#include "ui/Page.h"

class Screenshotter : public engine::Component {
  ENGINE_COMPONENT(Screenshotter)
 public:
  Client::Models::Objects::ShowroomType showroomType = Client::Models::Objects::ShowroomType::Normal;
  engine::Ref<engine::ui::RawImage> preview;
  // Bound to the button.
  void TakeScreenshot();
  void VisitFields(engine::Fields& f) override;
};

// Shows the new picture in its own shape; its buttons save, share and close.
class ScreenshotPreview : public Kit::UI::Page {
  ENGINE_COMPONENT(ScreenshotPreview)
 public:
  engine::Ref<engine::ui::RawImage> image;
  engine::Ref<engine::ui::AspectRatioFitter> fitter;
  engine::Ref<engine::ui::Text> status;

  void Initialize() override;
  void Save();
  void Share();
  void VisitFields(engine::Fields& f) override;
};
