/*
 * Connects the configurator's widgets to the ASP_Manager mode and runs augmented reality for the
 * configured car. Start subscribes handlers that pass widget values on to the mode, then a routine
 * waits a frame before InitializeSelectors moves the selectors to the car's current sets. AR goes
 * through Client::ARControl when one is found, otherwise through the hooks in the mode's world; a
 * non-zero arLeft_ marks the first path and isAR the session itself. StartAR takes the input
 * holds, and AfterAR releases them and puts the car back for both paths.
 */
#include "ui/AspUIManager.h"

#include <cmath>

#include "catalogue/ObjectReferences.h"
#include "configurator/AspManager.h"
#include "core/ARControl.h"
#include "core/Hub.h"
#include "interaction/CameraScreenshotter.h"
#include "interaction/CameraSet.h"
#include "interaction/InputManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/text/TextFormat.h"
#include "ui/ScreenshotManager.h"

namespace {

// Looked up at each use instead of being stored, and it can be null. Callers test it, or use it
// after ConfiguredCar has returned a car, which proves the mode is there.
ASP_Manager* Mode() { return Base::InstanceManifest::GetInstance<ASP_Manager>(); }

// The configured car's object, or nullptr outside a complete configurator entry.
engine::GameObject* ConfiguredCar() {
  ASP_Manager* asp = Mode();
  if (!asp || !asp->Configured()) return nullptr;
  ASP_Configurable* car = asp->CurrentASPCar.get();
  return car ? car->gameObject() : nullptr;
}

// True switches camera input and taps off, false gives them back. Both directions pass the same
// owner name, so the release matches the hold that was taken.
void HoldInput(bool off) {
  if (auto* input = Base::InstanceManifest::GetInstance<InputManager>())
    input->SetControls(!off, ASP_UI_Manager::ARHold);
  if (auto* taps = Base::InstanceManifest::GetInstance<Kit::Interactions::StandardInteraction>())
    taps->SetControls(!off, ASP_UI_Manager::ARHold);
}

// Empty references in the list are skipped.
void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
  for (const auto& o : objects)
    if (engine::GameObject* go = o.get()) go->SetActive(shown);
}

}  // namespace

std::string ASP_UI_Manager::ElevationLabel(int index) { return engine::text::Format("{0} mm", index * 10); }

// The slider's 0 to 1 is shown as 0 to 95 percent: 0.4 gives 0.4 x 100 x 0.95 = "38%", and a full
// slider reads "95%".
std::string ASP_UI_Manager::WinTintLabel(float value) {
  return engine::text::Format("{0:F0}%", value * 100.0f * 0.95f);
}

// ---- start and end --------------------------------------------------------------------------------

void ASP_UI_Manager::Start() {
  SetWinTintText(0);
  // The handlers below hold this reference and test it before use, because a widget can raise its
  // event after this component is gone.
  engine::Ref<ASP_UI_Manager> self(this);
  for (const GroupSelector& g : selectors) {
    if (auto* s = g.selector.get()) {
      // Captures the key by value and finds the mode when the page changes, so the handler depends
      // neither on this component nor on the selectors vector staying in place.
      s->onPageIndexChanged.Add([key = g.key](int page) {
        if (ASP_Manager* asp = Mode()) asp->SetGroup(key, page);
      });
    }
  }
  if (auto* picker = colorPicker.get())
    picker->onColorChanged.Add([self](engine::Color c) {
      if (self) self->ColorChanged(c);
    });
  if (auto* wheels = snappingScrollRectWheels.get())
    wheels->onPageIndexChanged.Add([self](int i) {
      if (self) self->WheelsIndexChanged(i);
    });
  if (auto* sizes = snappingScrollRectSizes.get())
    sizes->onPageIndexChanged.Add([self](int i) {
      if (self) self->WheelSizeChanged(i);
    });
  if (auto* elevation = elevationSlider.get()) {
    elevation->onValueChanged.Add([self](float v) {
      if (self) self->ElevationFloatChanged(v);
    });
    elevation->onIndexChanged.Add([self](int i) {
      if (self) self->ElevationIndexChanged(i);
    });
  }
  if (auto* tint = winTintSlider.get())
    tint->onValueChanged.Add([self](float v) {
      if (self) self->WindowTintChanged(v);
    });
  // The mode outlives this interface: its handlers here go when the interface goes.
  if (ASP_Manager* asp = Mode()) {
    // The tokens are kept because OnDestroy needs them to take these two handlers off the mode
    // again.
    enter_ = asp->OnShowroomEnter.Add([self] {
      if (self) self->OnShowroomEnter();
    });
    exit_ = asp->OnShowroomExit.Add([self] {
      if (self) self->OnShowroomExit();
    });
  }
  if (engine::GameObject* ui = mainUI.get()) ui->SetActive(true);
  StartRoutine(RaiseEnteredLater());
  ShowAll(arEnableGO, false);
}

void ASP_UI_Manager::OnDestroy() {
  if (ASP_Manager* asp = Mode()) {
    if (enter_) asp->OnShowroomEnter.Remove(enter_);
    if (exit_) asp->OnShowroomExit.Remove(exit_);
  }
  enter_ = exit_ = 0;
  // Nothing of AR outlives the interface that started it.
  if (arLeft_) {
    // Unsubscribing comes before the holds are released below, so AR ending later no longer calls
    // into this component.
    if (Client::ARControl* control = Client::ARControl::Find()) control->OnARLeft.Remove(arLeft_);
    arLeft_ = 0;
  }
  // Without this release, camera input and taps would stay held under ARHold after the interface
  // is destroyed in the middle of AR.
  if (isAR) HoldInput(false);
}

void ASP_UI_Manager::InitializeSelectors() {
  engine::Log::Info("[ASP] initializing asp selectors");
  ASP_Manager* asp = Mode();
  for (const GroupSelector& g : selectors) {
    Kit::UI::BetterSnappingScrollVertical* s = g.selector.get();
    ConfigurableGroup* group = asp ? asp->GetGroup(g.key) : nullptr;
    if (!s || !group) continue;
    // Initialize reads the page layout and goes to page 0, so it has to come before ForcePage,
    // which ignores an index while no pages are counted. ForcePage raises onPageIndexForced and
    // not onPageIndexChanged, so showing the current set does not call SetGroup again.
    s->Initialize();
    s->ForcePage(group->currentIndex);
  }
  // The wheel selectors open on what the car has: its wheel set, and the size nearest its wheels'.
  if (Kit::UI::BetterSnappingScrollVertical* wheels = snappingScrollRectWheels.get()) {
    if (ConfigurableGroup* group = asp ? asp->GetGroup("wheels") : nullptr) {
      wheels->Initialize();
      wheels->ForcePage(group->currentIndex);
    }
  }
  WheelScaler* scaler = asp ? asp->wheelScaler.get() : nullptr;
  if (Kit::UI::BetterSnappingScrollVertical* sizes = snappingScrollRectSizes.get();
      sizes && scaler && !wheelSizes.empty()) {
    // Picks the size whose scale differs least from the car's. With scales 0.9, 1.0 and 1.1 and a
    // car at 1.04 the differences are 0.14, 0.04 and 0.06, so page 1 opens. On a tie the earlier
    // size stays, as the comparison is strict.
    size_t nearest = 0;
    for (size_t i = 1; i < wheelSizes.size(); ++i)
      if (std::fabs(wheelSizes[i].scale - scaler->tempScale) < std::fabs(wheelSizes[nearest].scale - scaler->tempScale))
        nearest = i;
    sizes->Initialize();
    sizes->ForcePage(static_cast<int>(nearest));
  }
  if (auto* category = categorySelector.get()) category->Initialize();
}

engine::Routine ASP_UI_Manager::RaiseEnteredLater() {
  // The selectors set themselves up to their first page when they start; they are put on their
  // groups' sets once every part of the interface has started.
  co_await engine::NextFrame{};
  InitializeSelectors();
  // Two more frames pass between placing the selectors and telling the listeners of
  // onShowroomEntered.
  for (int i = 0; i < 2; ++i) co_await engine::NextFrame{};
  onShowroomEntered.Invoke();
  engine::Log::Info("[ASP] On showroom enter event invoking");
}

void ASP_UI_Manager::OnShowroomExit() {
  // Leaving the showroom ends AR for the configured car first; the holds go even when the car
  // is already gone.
  if (isAR) StopAR();
  // Still true when StopAR gave up early because no configured car was left. The holds and the AR
  // controls are then cleared here, without touching a car.
  if (isAR) {
    HoldInput(false);
    isAR = false;
    ShowAll(arEnableGO, false);
  }
  if (engine::GameObject* ui = mainUI.get()) ui->SetActive(false);
}

// ---- the car --------------------------------------------------------------------------------------

void ASP_UI_Manager::ColorChanged(const engine::Color& clr) {
  if (ASP_Manager* asp = Mode()) asp->ColorChanged(clr);
}

void ASP_UI_Manager::MaterialTypeChanged(int matType) {
  if (ASP_Manager* asp = Mode()) asp->MaterialTypeChanged(matType);
}

void ASP_UI_Manager::WheelsIndexChanged(int index) {
  if (ASP_Manager* asp = Mode()) asp->SetGroup("wheels", index);
}

void ASP_UI_Manager::WheelSizeChanged(int index) {
  // The negative test comes first because a negative index cast to size_t would become a huge
  // number.
  if (index < 0 || static_cast<size_t>(index) >= wheelSizes.size()) {
    engine::Log::Warning(engine::text::Format("[ASP] no wheel size {0}; {1} sizes", index, wheelSizes.size()));
    return;
  }
  if (ASP_Manager* asp = Mode()) asp->SetWheelScale(wheelSizes[static_cast<size_t>(index)].scale);
}

void ASP_UI_Manager::ElevationFloatChanged(float value) {
  // The slider runs opposite to the value the mode takes: 0.25 on the slider is passed on as 0.75.
  if (ASP_Manager* asp = Mode()) asp->ElevationChanged(1 - value);
}

// Changes the label alone; the height itself travels through ElevationFloatChanged, which the same
// slider calls with its value.
void ASP_UI_Manager::ElevationIndexChanged(int index) {
  if (engine::ui::Text* t = elevationText.get()) t->SetText(ElevationLabel(index));
}

void ASP_UI_Manager::WindowTintChanged(float value) {
  if (ASP_Manager* asp = Mode()) asp->WindowTintChanged(value);
  SetWinTintText(value);
}

void ASP_UI_Manager::SetWinTintText(float value) {
  if (engine::ui::Text* t = winTintText.get()) t->SetText(WinTintLabel(value));
}

// ---- camera ---------------------------------------------------------------------------------------

void ASP_UI_Manager::AnimateCameraView(int index) {
  if (ASP_Manager* asp = Mode()) asp->AnimateCameraView(index);
}

void ASP_UI_Manager::AnimateCameraOffset(float offset) {
  if (ASP_Manager* asp = Mode()) asp->AnimateCameraOffset(offset);
}

void ASP_UI_Manager::ResetCameraOffset() {
  if (ASP_Manager* asp = Mode()) asp->ResetCameraOffset();
}

// ---- screenshots ----------------------------------------------------------------------------------

void ASP_UI_Manager::TakeScreenshotAR() {
  ScreenshotManager* shots = Base::InstanceManifest::GetInstance<ScreenshotManager>();
  if (!shots) {
    engine::Log::Warning("[ASP] no screenshot manager; the screenshot is not taken");
    return;
  }
  ASP_Manager* asp = Mode();
  // The cast gives null when there is no mode, no screenshotter, or one of another type, so the
  // source passed to TakePhoto can be null.
  auto* source = dynamic_cast<CameraScreenshotter*>(asp ? asp->GetCameraScreenshotter() : nullptr);
  shots->TakePhoto(Client::Models::Objects::ShowroomType::ASP, arScreenshotTarget.get(), source);
}

// Adds the OnScreenshotTaken event to the shot; calling TakeScreenshotAR directly does not raise
// it.
void ASP_UI_Manager::TakeScreenshot() {
  TakeScreenshotAR();
  OnScreenshotTaken.Invoke();
}

void ASP_UI_Manager::SaveScreenshot() {
  if (auto* shots = Base::InstanceManifest::GetInstance<ScreenshotManager>()) shots->SaveCurrentImage();
}

void ASP_UI_Manager::ShareScreenshot() {
  if (auto* shots = Base::InstanceManifest::GetInstance<ScreenshotManager>()) shots->ShareCurrentImage();
}

// ---- augmented reality ----------------------------------------------------------------------------

void ASP_UI_Manager::StartAR() {
  engine::GameObject* car = ConfiguredCar();
  // A second start during AR, or a start without a configured car, changes nothing.
  if (isAR || !car) return;
  if (Client::ARControl* control = Client::ARControl::Find()) {
    // AR lends itself the car, hides the room and holds input; however AR ends (its own exit, a
    // showroom change), the configurator takes its car back.
    if (!control->EnterAR(car, Client::ARControl::ReturnTo::Configurator)) return;
    engine::Ref<ASP_UI_Manager> self(this);
    // The token also serves as the record that this session runs through ARControl: StopAR and
    // ResetAR test it to choose their path.
    arLeft_ = control->OnARLeft.Add([self] {
      if (self) self->AfterAR();
    });
  } else {
    // Mode() needs no test here, since ConfiguredCar returned a car and that requires a mode.
    ASP_Manager::WorldLink& world = Mode()->world;
    if (world.StartAR) world.StartAR();
    else engine::Log::Info("[ASP] AR start requested for the configured car; AR is not available");
    if (world.MountCar) world.MountCar(car);
    if (world.SetContent) world.SetContent(false);
  }
  HoldInput(true);
  isAR = true;
  ShowAll(arEnableGO, true);
}

void ASP_UI_Manager::StopAR() {
  if (!isAR) return;
  // Without a token the session was started through the world hooks, and has to be ended through
  // them even if an ARControl can be found by now.
  if (Client::ARControl* control = Client::ARControl::Find(); control && arLeft_) {
    // AfterAR runs from AR's own event.
    if (control->InAR()) control->LeaveAR();
    else AfterAR();
    return;
  }
  engine::GameObject* car = ConfiguredCar();
  // Leaves isAR set and the holds in place; OnShowroomExit relies on that flag to finish the
  // clean-up itself.
  if (!car) return;
  ASP_Manager::WorldLink& world = Mode()->world;
  if (world.StopAR) world.StopAR();
  else engine::Log::Info("[ASP] AR stop requested for the configured car");
  // This path undoes StartAR's hooks by hand: the camera goes back to the configurator, then the
  // car is returned and the room shown, before AfterAR does the part common to both paths.
  if (auto* cameras = Base::InstanceManifest::GetInstance<CameraManager>()) cameras->ReturnToASP();
  if (world.ReturnCar) world.ReturnCar(car);
  if (world.SetContent) world.SetContent(true);
  AfterAR();
}

void ASP_UI_Manager::AfterAR() {
  // The token is dropped before the isAR test, so the subscription goes even if the session is
  // already over. A repeated call finds both cleared and does nothing.
  if (arLeft_) {
    if (Client::ARControl* control = Client::ARControl::Find()) control->OnARLeft.Remove(arLeft_);
    arLeft_ = 0;
  }
  if (!isAR) return;
  HoldInput(false);
  // Back on its stand, wherever AR had put it.
  if (engine::GameObject* car = ConfiguredCar()) {
    if (auto* refs = Base::InstanceManifest::GetInstance<Client::ReferenceManager>()) {
      if (Client::ObjectReference* stand = refs->GetReference(Client::ObjectReferenceType::none, "ASP_PODSTAVEC"))
        car->transform()->SetParent(stand->transform());
    }
  }
  isAR = false;
  ShowAll(arEnableGO, false);
}

void ASP_UI_Manager::ResetAR() {
  ASP_Manager* asp = Mode();
  // ARControl is asked to reset only when this interface subscribed to its session; otherwise the
  // request goes to the world hook, if one is set.
  if (Client::ARControl* control = Client::ARControl::Find(); control && arLeft_) control->ResetAR();
  else if (asp && asp->world.ResetAR) asp->world.ResetAR();
  else engine::Log::Info("[ASP] AR reset requested; AR is not available");
}

void ASP_UI_Manager::ReturnToHall1() {
  ASP_Manager* asp = Mode();
  if (asp && asp->world.EnterShowroom) asp->world.EnterShowroom(ReturnShowroomID);
  else engine::Log::Warning("[ASP] no way back to " + ReturnShowroomID);
}

void ASP_UI_Manager::VisitFields(engine::Fields& f) {
  f("colorPicker", colorPicker)("snappingScrollRectWheels", snappingScrollRectWheels)(
      "snappingScrollRectSizes", snappingScrollRectSizes)("categorySelector", categorySelector)("mainUI", mainUI)(
      "elevationSlider", elevationSlider)("winTintSlider", winTintSlider)("elevationText", elevationText)(
      "winTintText", winTintText)("selectors", selectors)("wheelSizes", wheelSizes)("isAR", isAR)(
      "arEnableGO", arEnableGO)("arScreenshotTarget", arScreenshotTarget);
}
