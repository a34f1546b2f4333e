#pragma once
// The placeholder of a car that is not downloaded yet: a light hull dressed with a curtain, selectable
// like a car, whose progress overlay shows the download of the real car when it is picked.
#include <functional>
#include <memory>
#include <vector>

#include "interaction/Interactable.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

class Impostor : public Kit::Interactions::Selectable {
  ENGINE_COMPONENT(Impostor)
 public:
  static constexpr int kRenderQueue = 3001;

  // Parts set on the template by its author.
  engine::Ref<engine::GameObject> placeholderGfx;  // shown while the impostor stands; the curtain goes below
  engine::Ref<engine::GameObject> hitBox;          // the collider that makes it selectable
  engine::Ref<engine::ui::CanvasGroup> overlay;    // the progress overlay (the name tag's bar once it has one)
  float showHideDuration = 0.3f;                   // overlay fade when shown or hidden
  float progressDuration = 0.3f;                   // overlay fade of the download progress
  std::vector<engine::Ref<engine::MeshRenderer>> decalRenderers;
  std::vector<engine::Ref<engine::MeshRenderer>> depthRenderers;  // their materials write depth
  std::vector<engine::Ref<engine::MeshRenderer>> queueRenderers;  // their materials draw in queue 3001

  // True while the real car stands in its place and the placeholder is hidden.
  bool IsCarShown() const { return isCarShown_; }
  bool IsOverlayShown() const { return overlayShown_; }
  const std::shared_ptr<engine::Texture2D>& DecalTexture() const { return decal_; }

  // Creation: the decal texture, depth writing, the render queue, then Show.
  void Awake() override;

  void Show(std::function<void()> onFinish = nullptr);
  void Hide(std::function<void()> onFinish = nullptr);
  // Download fractions: the overlay fades in at the first report below 1 and out at 1.
  void Progress(float fraction);
  // Dresses the placeholder: the curtain goes under the graphics node at its pose.
  void SetCurtainGfx(engine::GameObject* curtain);
  void SetUI(engine::ui::CanvasGroup* group);
  // Decodes a PNG or JPEG into the decal texture; false (logged) when it is not an image.
  bool SetTexture(const std::vector<uint8_t>& bytes);

  void VisitFields(engine::Fields& f) override {
    Selectable::VisitFields(f);
    f("placeholderGfx", placeholderGfx)("hitBox", hitBox)("overlay", overlay)("showHideDuration", showHideDuration)(
        "progressDuration", progressDuration)("decalRenderers", decalRenderers)("depthRenderers", depthRenderers)(
        "queueRenderers", queueRenderers);
  }

 private:
  void FadeOverlay(float alpha, float duration);
  void SetPlaceholder(bool shown);

  bool isCarShown_ = false;
  bool overlayShown_ = false;
  std::shared_ptr<engine::Texture2D> decal_;
};
