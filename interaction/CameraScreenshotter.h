#pragma once
// A camera's screenshot source: after its camera has drawn a frame (the 3D view only, without the
// screen-overlay interface), an ordered picture is read back, copied through the watermark
// material and handed to the one who ordered it. A run that draws nothing (headless without
// rendering) gets a plain picture of the camera's size instead of the frame, watermarked the same.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

class CameraScreenshotter : public engine::Component {
  ENGINE_COMPONENT(CameraScreenshotter)
 public:
  using ImageCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;
  // The shader name of watermark materials: "_MainTex" is the mark (RGBA, straight alpha),
  // "_Color" tints it, "_MarkWidth" is its width as a share of the picture's (0.3 when unset),
  // "_ScreenW" and "_ScreenH" are the picture's size in pixels.
  static constexpr const char* kWatermarkShader = "Vellmora/Watermark";

  std::shared_ptr<engine::Material> waterMark;  // of the pending order; none: no mark
  ImageCallback onImage;
  bool makeScreen = false;
  std::shared_ptr<engine::Texture2D> tex2D;  // the last picture made

  // Orders one picture. An inactive screenshotter logs it; the order waits for its camera's
  // next frame.
  void GetImage(ImageCallback onImage, std::shared_ptr<engine::Material> _watermark);

  // The camera drew a frame: make the pending picture.
  void OnRenderImage(engine::Camera* cam);

  // Copies the mark of a watermark material into the picture's lower-right corner.
  static void ApplyWatermark(engine::Texture2D& picture, const engine::Material& material);

  void Awake() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  engine::Ref<engine::Camera> camera_;
  engine::EventToken hook_{};
};
