/*
 * Ties the configurator mode to the map stages and passes the interface's requests on to the car.
 * Entering a map of type ASP loads the interface scene, collects the car and its parts, sets up
 * camera and taps, and then marks the entry complete. Operations on the car go through Ready(),
 * which tests that mark and the part references, while the camera operations need only
 * cameraController. Leaving stops the late entry event, releases taps and camera, unloads the
 * interface scene and drops the references.
 */
#include "configurator/AspManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/CameraSet.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/text/TextFormat.h"

using Stages = Base::InitManager<Client::Stage>;
using Client::Models::Objects::ShowroomType;

namespace {

template <typename T>
T* Find() {
  return Base::InstanceManifest::GetInstance<T>();
}

// A scene with the right name counts only once it is loaded, which is why a load still in progress
// is tracked separately by uiLoadPending_.
bool InterfaceSceneLoaded() {
  for (engine::Scene* s : engine::SceneManager::GetAllScenes())
    if (s->isLoaded() && s->name() == ASP_Manager::UISceneName) return true;
  return false;
}

}  // namespace

ASP_Manager::ASP_Manager() {
  OnShowroomEnter.Add([] {});
  OnShowroomExit.Add([] {});
}

void ASP_Manager::Awake() { Base::InstanceManifest::Register(this); }

void ASP_Manager::Start() {
  // The stage callbacks capture a reference and test it before each use, not a bare this, because
  // they are held outside this object.
  engine::Ref<ASP_Manager> self(this);
  mapEnter_ = Stages::AddFunction(
      [self] {
        if (self) self->TryEnterMap();
      },
      Client::Stage::OnMapEnter);
  mapExit_ = Stages::AddFunction(
      [self] {
        if (self) self->OnMapExit();
      },
      Client::Stage::OnMapExit);
}

void ASP_Manager::OnDestroy() {
  // A token of 0 means the handler was never added, as when the object is destroyed before Start()
  // ran.
  if (mapEnter_) Stages::RemoveFunction(mapEnter_, Client::Stage::OnMapEnter);
  if (mapExit_) Stages::RemoveFunction(mapExit_, Client::Stage::OnMapExit);
  mapEnter_ = mapExit_ = 0;
}

// ---- entering and leaving -----------------------------------------------------------------------

void ASP_Manager::TryEnterMap() {
  engine::Log::Info("[ASP] try enter map");
  // Without a linked world the type falls back to none, so the entry is dropped here and nothing
  // is loaded.
  const ShowroomType type = world.CurrentShowroomType ? world.CurrentShowroomType() : ShowroomType::none;
  if (type != ShowroomType::ASP) return;
  LoadInterfaceScene();
  OnMapEntered();
  // A late event still waiting from an earlier entry is stopped first, so two quick entries leave
  // one routine running.
  if (enterLater_) StopRoutine(enterLater_);
  enterLater_ = StartRoutine(RaiseEnterLater());
}

void ASP_Manager::LoadInterfaceScene() {
  // Both tests are needed: the first covers a scene that is already there, the second a load begun
  // but not finished, so the scene is not added twice.
  if (InterfaceSceneLoaded() || uiLoadPending_) return;
  uiLoadPending_ = true;
  engine::Ref<ASP_Manager> self(this);
  engine::SceneManager::LoadSceneAsync(UISceneName, engine::LoadSceneMode::Additive).Then([self](const auto&) {
    if (self) self->uiLoadPending_ = false;
  });
}

// Waits five frames and raises OnShowroomEnter. A complete entry has already raised it once in
// OnMapEntered(), so its listeners must bear a second call; after an incomplete entry this is the
// only one.
engine::Routine ASP_Manager::RaiseEnterLater() {
  for (int i = 0; i < 5; ++i) co_await engine::NextFrame{};
  // The handle is cleared before the event, so a listener that leads to an exit or a new entry
  // does not stop the routine it is running in.
  enterLater_ = {};
  OnShowroomEnter.Invoke();
}

void ASP_Manager::OnMapEntered() {
  engine::Log::Info("[ASP] map entered");
  engine::Log::Info("[ASP] map entered events invoked");
  // The mode counts as active before the car is looked for, so OnMapExit() also cleans up after an
  // entry that broke off below. configured_ stays false until the last step has run.
  active = true;
  configured_ = false;

  ASP_Configurable* car = engine::SceneManager::FindObjectOfType<ASP_Configurable>();
  CurrentASPCar = car;
  if (!car) {
    engine::Log::Warning("[ASP] no configurable car in the showroom");
    return;
  }
  engine::GameObject* go = car->gameObject();
  configurableGroups.clear();
  for (ConfigurableGroup* g : go->GetComponentsInChildren<ConfigurableGroup>(true)) configurableGroups.emplace_back(g);
  car->SetElevation(1);

  auto* selectable = go->GetComponent<Client::Car>();
  carMatConfig = go->GetComponent<MaterialConfigurator>();
  windowTinter = go->GetComponent<ZatmaveniOken>();
  wheelScaler = go->GetComponentInChildren<WheelScaler>(true);
  // Names the first absent part in this order; a car lacking both the tinter and the wheel scaler
  // is reported as having no ZatmaveniOken. Nothing after this check runs for such a car, so
  // camera and taps stay as they were.
  const char* missing = !selectable     ? "Car"
                        : !carMatConfig ? "MaterialConfigurator"
                        : !windowTinter ? "ZatmaveniOken"
                        : !wheelScaler  ? "WheelScaler"
                                        : nullptr;
  if (missing) {
    engine::Log::Warning(std::string("[ASP] the configurable car has no ") + missing);
    return;
  }

  carMatConfig->SetColor(defaultCarColor);
  if (auto* cameras = Platform::P::CameraManager()) cameras->EnterASP();
  if (ASP::CameraController* cam = cameraController.get()) {
    // The controller turns the car's parent, which carries the car round with it, while it looks
    // at the car itself.
    cam->target = go->transform()->parent();
    cam->lookAt = go->transform();
    cam->car = selectable;
    cam->SetDefaultCamera();
  }
  // The hold is taken under the name TapHold, and OnMapExit() has to release it under the same
  // name.
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(false, TapHold);
  // Set before the event is raised, so listeners can already use the operations guarded by
  // Ready().
  configured_ = true;
  OnShowroomEnter.Invoke();
  engine::Log::Info("On showroom enter");
}

void ASP_Manager::OnMapExit() {
  // Raised before Forget(), so listeners can still reach the car and its parts. It comes ahead of
  // the active test and so is raised for showrooms of other types too.
  OnShowroomExit.Invoke();
  // The late entry event belongs to the showroom being left.
  if (enterLater_) StopRoutine(enterLater_);
  enterLater_ = {};
  if (!active) return;
  active = false;
  engine::Log::Info("[ASP] ASP showroom exited");
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(true, TapHold);
  if (auto* cameras = Platform::P::CameraManager()) cameras->ExitASP();
  engine::Scene* ui = nullptr;
  for (engine::Scene* s : engine::SceneManager::GetAllScenes())
    if (s->isLoaded() && s->name() == UISceneName) ui = s;
  if (ui) engine::SceneManager::UnloadSceneAsync(ui);
  Forget();
  engine::Log::Info("On showroom enter");
}

// Clears the mark together with the references, so Ready() refuses every operation until the next
// complete entry. The camera controller is given nulls as well, since it holds its own references
// to the car.
void ASP_Manager::Forget() {
  configured_ = false;
  CurrentASPCar = nullptr;
  carMatConfig = nullptr;
  windowTinter = nullptr;
  wheelScaler = nullptr;
  configurableGroups.clear();
  if (ASP::CameraController* cam = cameraController.get()) cam->SetReferences(nullptr, nullptr, nullptr);
}

// ---- operations ---------------------------------------------------------------------------------

bool ASP_Manager::Ready(const char* operation) const {
  // The references are tested besides the flag because the car or a part can go away while the
  // mode is still on.
  if (configured_ && CurrentASPCar && carMatConfig && windowTinter && wheelScaler) return true;
  engine::Log::Warning(std::string("[ASP] no configured car; ") + operation + " ignored");
  return false;
}

void ASP_Manager::ColorChanged(const engine::Color& color) {
  if (Ready("colour change")) carMatConfig->SetColor(color);
}

void ASP_Manager::MaterialTypeChanged(int index) {
  if (Ready("paint type change")) carMatConfig->SetMaterialType(index);
}

ConfigurableGroup* ASP_Manager::GetGroup(const std::string& key) const {
  for (const auto& g : configurableGroups)
    if (ConfigurableGroup* group = g.get(); group && group->key == key) return group;
  return nullptr;
}

void ASP_Manager::SetGroup(const std::string& group, int set) {
  if (!Ready("part change")) return;
  ConfigurableGroup* g = GetGroup(group);
  if (!g) return;
  g->SetNewSet(set);
  // Logs the index in force after the call, not the one asked for: with three sets and index 1
  // current, a request for 7 logs "set 1 of 3".
  engine::Log::Info(engine::text::Format("[ASP] {0}: set {1} of {2}", group, g->currentIndex, g->sets.size()));
}

void ASP_Manager::SetWheelScale(float scale) {
  if (Ready("wheel size change")) wheelScaler->SetSize(scale);
}

void ASP_Manager::ElevationChanged(float value) {
  if (!Ready("ride height change")) return;
  CurrentASPCar->SetElevation(value);
  // A slider gliding to its step sends a value every frame; the log follows whole millimetres.
  const std::string line = engine::text::Format("[ASP] ride height {0:F3}", CurrentASPCar->carOffset);
  // Compares the formatted text, not the number: heights 0.1231 and 0.1234 both read 0.123 and
  // give one line, and the next is written when the third decimal changes.
  if (line != lastHeightLine_) engine::Log::Info(line);
  lastHeightLine_ = line;
}

void ASP_Manager::WindowTintChanged(float value) {
  if (!Ready("window tint change")) return;
  windowTinter->OnValueChanged(value);
  // The logged value is the alpha the tinter worked out from its own range, not the slider
  // position passed in.
  const std::string line = engine::text::Format("[ASP] window alpha {0:F2}", windowTinter->_value);
  if (line != lastTintLine_) engine::Log::Info(line);
  lastTintLine_ = line;
}

void ASP_Manager::AnimateCameraView(int index) {
  if (ASP::CameraController* cam = cameraController.get()) cam->AnimateToCar(index);
}

void ASP_Manager::AnimateCameraOffset(float offset) {
  if (ASP::CameraController* cam = cameraController.get()) cam->SetCameraOffsetY(offset);
}

void ASP_Manager::ResetCameraOffset() {
  if (ASP::CameraController* cam = cameraController.get()) cam->SetCameraOffset(0, 0);
}

// An assigned component wins; otherwise the one from the camera manager's configurator set is
// used. The result is null when neither exists, so callers must test it.
engine::Component* ASP_Manager::GetCameraScreenshotter() const {
  if (engine::Component* c = cameraScreenshotter.get()) return c;
  if (auto* cameras = Find<CameraManager>())
    return cameras->aspCamSet ? cameras->aspCamSet->Screenshotter.get() : nullptr;
  return nullptr;
}

void ASP_Manager::VisitFields(engine::Fields& f) {
  f("cameraController", cameraController)("defaultCarColor", defaultCarColor)("CurrentASPCar", CurrentASPCar)(
      "wheelScaler", wheelScaler)("windowTinter", windowTinter)("carMatConfig", carMatConfig)("active", active)(
      "configurableGroups", configurableGroups)("cameraScreenshotter", cameraScreenshotter);
}
