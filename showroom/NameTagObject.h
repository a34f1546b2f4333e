#pragma once
// One floating name tag: a small panel above a car (or a place) with its name. Every frame it turns
// to face the camera about the vertical axis, grows with the camera distance up to its full size,
// and fades out and shrinks beyond MaxDistance. A tag hidden by Hide (its car is selected) stays
// hidden until Show, whatever the distance does.
//
// The tag itself is a world object; its panel is interface drawn over the 3D view: a canvas of its
// own under the tag whose rectangle follows the tag's projection, sized as the tag would look at
// its distance.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "showroom/NameTag.h"

namespace engine {
class Camera;
}

class NameTagObject : public engine::Component {
  ENGINE_COMPONENT(NameTagObject)
 public:
  // Distance from the camera over which the tag reaches its full scale.
  static constexpr float kFullScaleDistance = 7.5f;

  engine::Ref<Commons::Client::NameTag> NameTag;     // gives Name and Type
  engine::Ref<engine::ui::CanvasGroup> CanvasGroup;  // alpha fades the tag; interactable = shown
  float MaxDistance = 30;
  float AnimationDuration = 0.5f;
  engine::Ref<engine::GameObject> InteractiveTag;  // the panel of Machine tags
  engine::Ref<engine::ui::Text> InteractiveNameLabel;
  float InteractiveAlpha = 0.98f;
  engine::Ref<engine::GameObject> DefaultTag;  // the panel of Info and Teleport tags
  engine::Ref<engine::ui::Text> DefaultNameLabel;
  float DefaultAlpha = 0.85f;
  engine::Ref<engine::ui::CanvasGroup> uiProgressBar;  // handed to a placeholder as its overlay
  // Drawing: the panel's own canvas, the rectangle that follows the tag, and the world size of one
  // panel unit at full scale.
  engine::Ref<engine::ui::Canvas> panelCanvas;
  engine::Ref<engine::ui::RectTransform> panel;
  float unitSize = 0.006f;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // Fade to 0 and keep the tag hidden (the distance no longer shows it) / fade back to DefaultAlpha.
  void Hide();
  void Show();

  float alpha() const;
  bool isShown() const;  // within the distance and grown in (the group's interactable flag)
  bool isSuppressed() const { return suppressed_; }
  float fullScale() const { return fullScale_; }

  void VisitFields(engine::Fields& f) override;

 private:
  // The camera the tag faces: the current camera set's, or none.
  engine::Camera* FacedCamera() const;
  void FadeTo(float alpha);

  float fullScale_ = 1;
  bool suppressed_ = false;
  engine::Tween fade_;
  engine::Tween scale_;
};
