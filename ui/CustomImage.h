#pragma once
// The picture of a backend media file: a loading indicator until the file has arrived and been
// decoded, then a cross-fade to the picture. Pooled by the galleries and lists. Decoding runs on a
// worker thread; only handing the pixels to the widget's texture happens on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "ui/Pools.h"

class UI_CustomImage : public engine::Component, public IPoolable {
  ENGINE_COMPONENT(UI_CustomImage)
 public:
  engine::Ref<engine::ui::RawImage> img;
  engine::Ref<engine::ui::CanvasGroup> imgCanvas;
  engine::Ref<engine::ui::CanvasGroup> loadingCanvas;
  float fadeDuration = 0.3f;
  // One texture per widget, whatever the number of pictures it shows.
  std::shared_ptr<engine::Texture2D> internalTexture;
  std::vector<uint8_t> lastRaw;
  // Cancels the latest media request (empty when there is none).
  std::function<void()> cancle;

  // Shows the media file `id`. A later call, a reset or a return to the pool makes every answer of
  // this load arrive too late to be shown.
  void LoadImg(const std::string& id);
  void ResetImg();
  void Activate() override;
  void DeActivate() override;

  // The media file of the load in progress or shown.
  const std::string& currentId() const { return currentId_; }
  // The picture of the current load is on screen (decoded and faded in).
  bool IsShown() const { return shown_; }

  void Awake() override;
  void OnEnable() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void Downloaded(uint64_t load, const std::vector<uint8_t>& bytes);
  void Decoded(uint64_t load, int width, int height, std::vector<uint8_t> rgba, bool ok);
  void CancelPending();
  void Fade(engine::ui::CanvasGroup* group, float to);
  uint64_t load_ = 0;
  std::string currentId_;
  bool shown_ = false;
};
