/*
 * Follows the first finger and turns a short, still press into one call on the interaction
 * manager: TryInteract for an interactable under the ray, otherwise EmptyInteract. Update records
 * where and when the press began, and TryClick measures the release against that record. While
 * taps are held off or input is not valid, presses go unrecorded and a waiting release is dropped.
 */
#include "interaction/StandardInteraction.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InteractionManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Gestures.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace Kit::Interactions {

void StandardInteraction::Awake() { Base::InstanceManifest::Register(this); }

void StandardInteraction::Start() {
  // Whatever held taps off (a car download, a panorama) belonged to the showroom being left.
  engine::Ref<StandardInteraction> self(this);
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (!self) return;
        self->holds_.Clear();
        self->releasePending_ = false;
      },
      Client::Stage::OnMapExit);
}

InteractionManager* StandardInteraction::Core() const {
  if (InteractionManager* m = InteractionCore.get()) return m;
  return Platform::P::InteractionManager();
}

engine::Camera* StandardInteraction::RayCamera() const {
  // A camera that is assigned but disabled is passed over for the main one.
  if (engine::Camera* c = _camera.get(); c && c->isActiveAndEnabled()) return c;
  return engine::Camera::main();
}

void StandardInteraction::Update() {
  if (!Active()) {
    releasePending_ = false;
    return;
  }
  if (ValidInput && !ValidInput()) {
    releasePending_ = false;
    return;
  }
  // Must come before this frame's fingers are read: a new press would overwrite the position and
  // time this release is measured against.
  if (releasePending_) {
    releasePending_ = false;
    TryClick(pendingPosition_);
  }
  const auto& fingers = engine::Gestures::Fingers();
  if (fingers.empty()) return;
  const engine::Finger& primary = fingers.front();
  if (primary.down) {
    lastClickTime = engine::Time::time;
    clickDownPosition = primary.screenPosition;
    // A quick click can go down and up within one frame (low frame rates): its release is taken
    // in the next frame, so the tap is not lost.
    if (primary.up) {
      releasePending_ = true;
      pendingPosition_ = primary.screenPosition;
    }
  } else if (primary.up) {
    TryClick(primary.screenPosition);
  }
}

void StandardInteraction::TryClick(engine::Vector2 position) {
  const float height = static_cast<float>(engine::Screen::height);
  // With the default 0.03 and a height of 1000 pixels, a travel of 20 gives 0.02 and passes, while
  // 40 gives 0.04 and is cancelled. The height test comes first to avoid dividing by zero.
  if (height <= 0 || engine::Vector2::Distance(clickDownPosition, position) / height > tapDistanceTreshold) {
    engine::Log::Info("#[SEL-V]# input canceled: travel distance");
    return;
  }
  // With the default 0.35, a press at 10.0 s may be released at 10.3 but not at 10.4. A release
  // held over to the next frame is judged by that later frame's time.
  if (engine::Time::time > lastClickTime + clickTimeTreshold) {
    engine::Log::Info("#[SEL-V]# input canceled: time between clicks");
    return;
  }
  InteractionManager* core = Core();
  if (!core) return;
  engine::Camera* camera = RayCamera();
  if (!camera) {
    engine::Log::Warning("[SEL] no camera to cast the tap from");
    return;
  }
  engine::Ray ray = camera->ScreenPointToRay({position.x, position.y, 0});
  engine::RaycastHit hit;
  // The mask is inverted because ignoreMask lists the layers to skip, so 0 lets the ray hit every
  // layer. A hit without an interactable up its chain falls through to the empty interaction.
  if (engine::Physics::Raycast(ray, hit, maxRayDistance, ~ignoreMask) && hit.collider) {
    if (auto* interactable = hit.collider->GetComponentInParent<Interactable>()) {
      core->TryInteract(interactable, hit, false);
      return;
    }
  }
  core->EmptyInteract();
}

}  // namespace Kit::Interactions
