#pragma once
// The screenshot manager of the interface scene with its watermarks (one per kind of showroom),
// and the preview page that shows a new picture with its save, share and close buttons.
#include "platform/core/GameObject.h"

class ScreenshotManager;
class ScreenshotPreview;

namespace ui {

struct Screenshots {
  ScreenshotManager* manager = nullptr;
  ScreenshotPreview* preview = nullptr;
};

Screenshots BuildScreenshots(engine::GameObject* managerParent, engine::GameObject* pageParent);

}  // namespace ui
