#pragma once
// The start-up orchestrator and the application's entry point: installs the stage table, makes
// sure the interface scene is loaded, drives the first two stages frame by frame and owns the stage
// handlers that carry start-up from one stage to the next.
#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace Platform {

class PlatformManager : public engine::Component {
  ENGINE_COMPONENT(PlatformManager)
 public:
  static inline const std::string UISceneName = "Main - UI";

  static bool IsInitialized() { return isInitialized; }
  static bool IsAuthorized() { return isAuthorized; }

  // Runs the action at once when the session is granted already, otherwise when it is.
  void RaceConditionAuthorize(std::function<void()> action);

  // The showroom to enter instead of the default one at the next TryEnterShowroom (a car asked for
  // by id before any showroom stood); empty when none.
  std::string PromisedShowroomID;
  // The showrooms that the F1 and F2 keys enter.
  std::string F1ShowroomID;
  std::string F2ShowroomID;

  // Enters the first showroom: the promised one, else the configuration's default. Refused once a
  // showroom has been read.
  void TryEnterShowroom();
  // Enters the configuration's showroom unless one is entered already.
  void EnterDefaultShowroom();

  void Awake() override;
  void Start() override;
  // The F1 and F2 shortcuts, once the session is granted.
  void Update() override;
  void VisitFields(engine::Fields& f) override;

  // Forgets the process-wide start-up flags (between tests).
  static void ResetState();

 protected:
  // Stage handlers, registered on the first frame in this order.
  virtual void HandleLateStart();
  virtual void HandleConfigLoaded();
  virtual void HandleAuthorized();
  virtual void HandleMapEnter();
  // The outcome of the session request.
  static void OnSession(bool success, const std::string& token);

 private:
  engine::Routine StartupRoutine();

  engine::Event<> onAuthorized;
  static inline bool isInitialized = false;
  static inline bool isAuthorized = false;
};

}  // namespace Platform
