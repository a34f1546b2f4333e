#pragma once
// What the interfaces ask of augmented reality: show a car in AR and bring it back. The AR
// subsystem implements it and registers it with the service registry; the showroom's interface
// and the configurator's, which sit below it, find it with ARControl::Find().
//
// EnterAR lends the car to the AR content (the showroom's content is hidden, camera input and taps
// are held off under the name "AR") and starts the AR session; LeaveAR ends the session, returns the
// camera to the set given, gives the car back where it stood, shows the content and releases the
// holds. A showroom change during AR leaves it as well: the car then goes with the showroom.
#include "core/Hub.h"
#include "platform/core/Event.h"

namespace engine {
class GameObject;
}

namespace Client {

class ARControl {
 public:
  // The camera set that AR returns to.
  enum class ReturnTo { Showroom = 0, Configurator = 1 };

  virtual ~ARControl() = default;
  // False (nothing done) without a car or while AR is on already.
  virtual bool EnterAR(engine::GameObject* car, ReturnTo back) = 0;
  // Does nothing while AR is off.
  virtual void LeaveAR() = 0;
  // Puts the car down again: the session searches for a place anew.
  virtual void ResetAR() = 0;
  virtual bool InAR() const = 0;
  // The car that AR holds now, or nullptr.
  virtual engine::GameObject* CarInAR() const = 0;

  // Raised each time AR has been left, however it ended.
  engine::Event<> OnARLeft;

  // The registered implementation, or nullptr.
  static ARControl* Find() { return Base::InstanceManifest::GetInterface<ARControl>(); }
};

}  // namespace Client
