/*
 * Runs the AR mode: a start resets the rig, ends any earlier session, goes through the permission
 * step and then brings up one of two camera sets. EnterAR wraps such a start in the loan of a car,
 * and LeaveAR ends the session and gives back what was lent or held. Two flags keep these apart:
 * entered_ means a car is on loan, arMode means a session is up, so a session can also run without
 * a loan. Update and the label routine follow arMode.
 */
#include "ar/ARManager.h"

#include <cmath>

#include "ar/ARSupportChecker.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/InputManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/ar/Permission.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/text/TextFormat.h"
#include "showroom/ContentManager.h"
#include "ui/UIManager.h"

using Stages = Base::InitManager<Client::Stage>;
using engine::Vector3;

namespace {
template <typename T>
T* Lookup() {
  return Base::InstanceManifest::GetInstance<T>();
}
}  // namespace

// Registered under the class and under the interface, so callers can reach the mode through
// Client::ARControl without knowing this class. The label routine loops without end and idles
// while arMode is off.
void ARManager::Awake() {
  Base::InstanceManifest::Register(this);
  Base::InstanceManifest::RegisterInterface<Client::ARControl>(this);
  StartRoutine(ScaleLabels());
}

void ARManager::Start() {
  if (auto* content = Lookup<ContentManager>(); content && carMount) content->arRoot = carMount;
  // The callback tests this reference before the call, so it does not rely on a bare pointer to
  // the manager.
  engine::Ref<ARManager> self(this);
  mapExit_ = Stages::AddFunction(
      [self] {
        if (self) self->OnMapExit();
      },
      Client::Stage::OnMapExit);
}

// The stage must be the one the token was added for in Start.
void ARManager::OnDestroy() { Stages::RemoveFunction(mapExit_, Client::Stage::OnMapExit); }

// ---- the session ---------------------------------------------------------------------------------

void ARManager::StartAR() {
  // ARGestures scales and shifts the rig, so without this reset a new session would begin at the
  // last one's size and place.
  if (engine::Transform* r = rig.get()) {
    r->SetLocalPosition(Vector3::zero());
    r->SetLocalRotation(engine::Quaternion::identity());
    r->SetLocalScale(Vector3::one());
  }
  StopAR();
  starting_ = StartRoutine(PermissionWait());
}

// With the permission in hand the session starts without a delay. Otherwise the request gets one
// second and a further frame, and the start then goes ahead without asking again.
engine::Routine ARManager::PermissionWait() {
  if (!engine::ar::CameraPermission::Has()) {
    engine::ar::CameraPermission::Request();
    co_await engine::Seconds{1};
    // StopSession and not StopAR, because StopAR would stop the routine that is running here.
    StopSession();
    co_await engine::NextFrame{};
  }
  starting_ = {};
  InitializeSDK(false);
}

void ARManager::StopAR() {
  // A start still waiting for the permission is called off: a stop always leaves AR off.
  if (starting_) StopRoutine(starting_);
  starting_ = {};
  StopSession();
}

// Switches off both sets, whichever was in use, so changing back-ends leaves no old set active.
// The loan of the car is untouched; that is for LeaveAR.
void ARManager::StopSession() {
  if (auto* set = planeSet.get(); set && set->Root) set->Root->SetActive(false);
  if (auto* set = instantSet.get(); set && set->Root) set->Root->SetActive(false);
  if (auto* r = root.get()) r->SetActive(false);
  arMode = false;
}

// Takes instant tracking even where planes are supported, and skips both the permission step and
// the rig's reset.
void ARManager::StartAR_Cheap() {
  StopAR();
  InitializeSDK(true);
}

void ARManager::InitializeSDK(bool forceInstantTracking) {
  PlaneTrackingSupport = !forceInstantTracking && ARSupportChecker::IsSupported();
  const std::shared_ptr<CameraSet>& set = PlaneTrackingSupport ? planeSet : instantSet;
  engine::Log::Info(std::string("[AR] ") + (PlaneTrackingSupport ? "plane tracking" : "instant tracking"));
  // The set's root has to be active before ResetCurrentSDK below, which passes over logic that is
  // inactive in the hierarchy.
  if (set && set->Root) set->Root->SetActive(true);
  if (auto* cameras = Platform::P::CameraManager()) cameras->SetCurrentSet(set);
  arMode = true;
  ResetCurrentSDK();
  if (auto* r = root.get()) r->SetActive(true);
}

// Just one set is active during a session, so one of the two is reset; with AR off neither is, and
// the call does nothing.
void ARManager::ResetCurrentSDK() {
  if (auto* logic = instantLogic.get(); logic && logic->gameObject()->activeInHierarchy()) logic->ResetSDK();
  if (auto* logic = planeLogic.get(); logic && logic->gameObject()->activeInHierarchy()) logic->ResetSDK();
}

// ---- the interface's way in and out ----------------------------------------------------------------

bool ARManager::EnterAR(engine::GameObject* car, ReturnTo back) {
  // A second call during a loan returns false and changes nothing, so the first car and its way
  // back are kept.
  if (!car || entered_) return false;
  entered_ = true;
  back_ = back;
  car_.Reset(car);
  engine::Log::Info("[AR] showing " + car->name);
  StartAR();
  if (auto* content = Platform::P::ContentManager()) {
    content->AR_MountCar(car);
    content->SetContent(false);
  }
  // LeaveAR has to release input and taps under this same name.
  if (auto* input = Platform::P::InputManager()) input->SetControls(false, kHold);
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(false, kHold);
  return true;
}

// Clearing entered_ first makes a repeated call return at once. OnARLeft comes last, so its
// listeners find the car returned and the controls released, and may enter AR again.
void ARManager::LeaveAR() {
  if (!entered_) return;
  entered_ = false;
  StopAR();
  if (auto* cameras = Platform::P::CameraManager()) {
    if (back_ == ReturnTo::Configurator) cameras->ReturnToASP();
    else cameras->ReturnToFPS();
  }
  if (auto* content = Platform::P::ContentManager()) {
    // A car that went with a torn-down showroom is not given back.
    if (engine::GameObject* car = car_.get()) content->AR_ReturnCar(car);
    content->SetContent(true);
  }
  car_.Reset();
  if (auto* input = Lookup<InputManager>()) input->SetControls(true, kHold);
  if (auto* taps = Lookup<Kit::Interactions::StandardInteraction>()) taps->SetControls(true, kHold);
  engine::Log::Info("[AR] left");
  OnARLeft.Invoke();
}

// Leaving a showroom ends AR: the interface's way out, or, when AR was started on its own, the
// session alone.
void ARManager::OnMapExit() {
  if (entered_) LeaveAR();
  else if (arMode || IsStarting()) StopAR();
}

// ---- per frame ---------------------------------------------------------------------------------------

float ARManager::FadeAlpha(float d, float k, float start, float fade) {
  // Both ends grow with the rig, so the fade looks the same at any scale. For k = 1.732, start 0.3
  // and fade 0.8 they are 0.52 and 1.39, and d = 1 gives about 0.55.
  const float a = k * start, b = k * fade;
  // Equal ends make a step, not a division by zero.
  if (std::fabs(b - a) < 1e-6f) return d >= b ? 1.0f : 0.0f;
  return engine::Mathf::Clamp01((d - a) / (b - a));
}

void ARManager::Update() {
  // The group lives in the interface scene, which loads beside this one.
  if (!group)
    if (auto* ui = Lookup<UIManager>()) group = ui->arFadeGroup;
  engine::ui::CanvasGroup* g = group.get();
  if (!g) return;
  auto* cameras = Lookup<CameraManager>();
  engine::Transform* r = rig.get();
  engine::Camera* cam = cameras ? cameras->CurrentCamera() : nullptr;
  // Without a session, an active rig and a current camera there is no distance to measure, and the
  // group goes to 0, written just when it is not there already.
  if (arMode && r && r->gameObject()->activeInHierarchy() && cam) {
    const float d = Vector3::Distance(cam->transform()->position(), r->position());
    g->SetAlpha(FadeAlpha(d, r->lossyScale().magnitude(), startFadeDistance, fadeDistance));
  } else if (g->alpha() != 0) {
    g->SetAlpha(0);
  }
}

// With reference 1.732, a rig scaled to 0.5 on each axis has length 0.866 and reads "1:2". The
// negated comparison also turns a NaN length into an empty label.
std::string ARManager::ScaleLabel(float reference, float rigScaleLength) {
  if (!(rigScaleLength > 1e-6f) || !std::isfinite(reference)) return {};
  return "1:" + engine::text::Format("{0:#.##}", reference / rigScaleLength);
}

engine::Routine ARManager::ScaleLabels() {
  co_await engine::Seconds{1};
  for (;;) {
    if (arMode) {
      const engine::Transform* r = rig.get();
      const std::string label = r ? ScaleLabel(planeReferenceScale, r->lossyScale().magnitude()) : std::string();
      // The log gets a line on a change alone, while the interface below is told on each pass, so
      // one that loads late still receives the label.
      if (!label.empty() && label != shownScale_) {
        shownScale_ = label;
        engine::Log::Info("[AR] scale " + label);
      }
      if (!label.empty())
        if (auto* ui = Lookup<UIManager>()) ui->SetARScale(label);
    }
    co_await engine::Seconds{0.1f};
  }
}

// The two camera sets are not visited; BuildARScene fills them directly.
void ARManager::VisitFields(engine::Fields& f) {
  f("root", root)("carMount", carMount)("rig", rig)("planeLogic", planeLogic)("instantLogic", instantLogic)(
      "startFadeDistance", startFadeDistance)("fadeDistance", fadeDistance)("group", group)("planeReferenceScale",
                                                                                            planeReferenceScale);
}
