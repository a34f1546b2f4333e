#pragma once
// The 360-degree interior of a car: the panorama image on the inside of a sphere around the camera,
// the showroom hidden and the camera in its panorama view; closing brings the showroom back behind
// the stopper overlay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/tween/Tween.h"

class PanoramaManager : public engine::Component {
  ENGINE_COMPONENT(PanoramaManager)
 public:
  enum class State { Hidden, Fetching, Shown, Closing };

  engine::Ref<engine::Transform> panoramaRoot;  // turned by the panorama's offset
  engine::Ref<engine::MeshRenderer> sphereRenderer;
  engine::Ref<engine::GameObject> sphere;

  // Fetches the media item and shows it turned by `offset` degrees; onShow after it is shown,
  // onFail when it cannot be fetched or is not a picture. Ignored while a panorama is fetched,
  // shown or closing.
  void FetchAndDisplay(const std::string& media, int offset, std::function<void()> onShow,
                       std::function<void()> onFail);
  // Shows encoded image bytes; false (nothing changed) when they do not decode.
  bool Display(const std::vector<uint8_t>& image, int offset);
  // Closes a shown panorama behind the stopper: the showroom is back after one second, the stopper
  // gone after two. Ignored unless a panorama is shown.
  void Exit();
  // Cancels pending fetches.
  void Cancel();

  State state() const { return state_; }
  const std::shared_ptr<engine::Texture2D>& currentTexture() const { return texture_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void SetSphere(bool on);
  void Restore();
  // Leaving the showroom closes a panorama at once: the next showroom must not stay hidden.
  void CloseNow();
  State state_ = State::Hidden;
  std::shared_ptr<engine::Texture2D> texture_;
  std::vector<std::function<void()>> cancelList_;
  uint64_t fetch_ = 0;
  engine::EventToken mapExitToken_ = 0;
  engine::Tween restore_, unblock_;
};
