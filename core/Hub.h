#pragma once
// The service registry. Every long-lived manager registers itself once; the accessor classes B, C
// and P find it by its exact type on first use and remember it. The chain P : C : B : Hub lets every
// accessor of a lower layer be reached through the higher ones (P::EventManager() is
// B::EventManager()).
//
// Accessors are function templates whose only argument defaults to the manager's type, so a call
// site needs the manager's header (as it does to use the manager at all) and nothing else does.
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeName.h"

namespace Base::Networking {
class EventManager;
namespace HTTP {
class RequestManager;
}
}  // namespace Base::Networking
namespace Client {
class NetworkingManager;
class DataManager;
class ReferenceManager;
}  // namespace Client
namespace Platform {
class PlatformManager;
class PerformanceManager;
}
namespace Kit::UI {
class LocalizationManager;
}
class UIManager;
class ShowroomManager;
class ContentManager;
class ImpostorManager;
class NameTagManager;
class StateManager;
class CameraManager;
class InputManager;
namespace Kit::StandardInput {
class MouseRegister;
}
namespace Kit::Interactions {
class InteractionManager;
class SelectionManager;
class StandardInteraction;
}  // namespace Kit::Interactions
namespace Kit::StandardCamera {
class OrbitalCamera;
}
class UpdateManager;
class Configurator;
class ASP_Manager;
class PanoramaManager;
class ScreenshotManager;
class ARManager;

namespace Base {

class InstanceManifest {
 public:
  // Registers an object under its exact runtime type. The first registration of a type wins.
  static void Register(engine::Object* instance);
  // The instance registered under exactly T, or nullptr. Nothing is logged.
  template <typename T>
  static T* GetInstance() {
    engine::Object* o = Find(typeid(T));
    return o ? static_cast<T*>(o) : nullptr;
  }
  // Registers an object also under an interface I it implements, for callers below its layer.
  template <typename I>
  static void RegisterInterface(engine::Object* instance) {
    if (dynamic_cast<I*>(instance)) RegisterAs(typeid(I), instance);
  }
  template <typename I>
  static I* GetInterface() {
    return dynamic_cast<I*>(Find(typeid(I)));
  }
  // Forgets every registration (between tests; also invalidates every promise).
  static void Clear();
  static unsigned generation() { return generation_; }

 private:
  static engine::Object* Find(const std::type_info& type);
  static void RegisterAs(const std::type_info& type, engine::Object* instance);
  static inline unsigned generation_ = 1;
};

// Caches the lookup of one manager type. After the first successful lookup a Get costs one
// reference test. A manager destroyed later reads as missing rather than dangling.
template <typename T>
class InstancePromise {
 public:
  T* Get() {
    if (generation_ == InstanceManifest::generation()) {
      if (T* t = current_.get()) return t;
    }
    T* found = InstanceManifest::GetInstance<T>();
    current_.Reset(found);
    generation_ = found ? InstanceManifest::generation() : 0;
    return found;
  }

 private:
  engine::Ref<T> current_;
  unsigned generation_ = 0;
};

class Hub {
 protected:
  // Reports a missing manager: "[HUB] <TypeName> is null!".
  template <typename T>
  static T* Handle(T* o) {
    if (!o) engine::Log::Error("[HUB] " + engine::SimpleTypeName(typeid(T)) + " is null!");
    return o;
  }
};

// Infrastructure: request queue and request factory.
class B : public Hub {
 public:
  template <typename T = ::Base::Networking::EventManager>
  static T* EventManager() {
    return Handle<T>(evPromise<T>.Get());
  }
  template <typename T = ::Base::Networking::HTTP::RequestManager>
  static T* RequestManager() {
    return Handle<T>(rmPromise<T>.Get());
  }

 private:
  template <typename T>
  static inline InstancePromise<T> evPromise;
  template <typename T>
  static inline InstancePromise<T> rmPromise;
};

}  // namespace Base

namespace Client {
// Client data services.
class C : public Base::B {
 public:
  template <typename T = ::Client::NetworkingManager>
  static T* NetworkingManager() {
    return Handle<T>(ntPromise<T>.Get());
  }
  template <typename T = ::Client::DataManager>
  static T* DataManager() {
    return Handle<T>(dmPromise<T>.Get());
  }
  template <typename T = ::Client::ReferenceManager>
  static T* ReferenceManager() {
    return Handle<T>(rmPromise<T>.Get());
  }

 private:
  template <typename T>
  static inline Base::InstancePromise<T> ntPromise;
  template <typename T>
  static inline Base::InstancePromise<T> dmPromise;
  template <typename T>
  static inline Base::InstancePromise<T> rmPromise;
};
}  // namespace Client

namespace Platform {
// Application managers.
class P : public Client::C {
 public:
  template <typename T = ::Platform::PlatformManager>
  static T* PlatformManager() {
    return Handle<T>(ptPromise<T>.Get());
  }
  template <typename T = ::CameraManager>
  static T* CameraManager() {
    return Handle<T>(camPromise<T>.Get());
  }
  template <typename T = ::UIManager>
  static T* UIManager() {
    return Handle<T>(uiPromise<T>.Get());
  }
  template <typename T = ::ShowroomManager>
  static T* ShowroomManager() {
    return Handle<T>(srPromise<T>.Get());
  }
  template <typename T = ::ContentManager>
  static T* ContentManager() {
    return Handle<T>(cmPromise<T>.Get());
  }
  template <typename T = ::ImpostorManager>
  static T* ImpostorManager() {
    return Handle<T>(imPromise<T>.Get());
  }
  template <typename T = ::NameTagManager>
  static T* NameTagManager() {
    return Handle<T>(tagPromise<T>.Get());
  }
  template <typename T = ::StateManager>
  static T* StateManager() {
    return Handle<T>(stPromise<T>.Get());
  }
  template <typename T = ::Kit::StandardInput::MouseRegister>
  static T* MouseRegister() {
    return Handle<T>(mousePromise<T>.Get());
  }
  template <typename T = ::Kit::Interactions::InteractionManager>
  static T* InteractionManager() {
    return Handle<T>(interactionPromise<T>.Get());
  }
  template <typename T = ::Kit::Interactions::SelectionManager>
  static T* SelectionManager() {
    return Handle<T>(selectionPromise<T>.Get());
  }
  template <typename T = ::Kit::Interactions::StandardInteraction>
  static T* StandardInteraction() {
    return Handle<T>(tapPromise<T>.Get());
  }
  template <typename T = ::Kit::StandardCamera::OrbitalCamera>
  static T* OrbitalCamera() {
    return Handle<T>(orbitPromise<T>.Get());
  }
  template <typename T = ::InputManager>
  static T* InputManager() {
    return Handle<T>(inputPromise<T>.Get());
  }
  template <typename T = ::Kit::UI::LocalizationManager>
  static T* LocalizationManager() {
    return Handle<T>(lmPromise<T>.Get());
  }
  template <typename T = ::UpdateManager>
  static T* UpdateManager() {
    return Handle<T>(upPromise<T>.Get());
  }
  template <typename T = ::Configurator>
  static T* Configurator() {
    return Handle<T>(cfgPromise<T>.Get());
  }
  template <typename T = ::PanoramaManager>
  static T* PanoramaManager() {
    return Handle<T>(panoPromise<T>.Get());
  }
  template <typename T = ::Platform::PerformanceManager>
  static T* PerformanceManager() {
    return Handle<T>(perfPromise<T>.Get());
  }
  template <typename T = ::ScreenshotManager>
  static T* ScreenshotManager() {
    return Handle<T>(shotPromise<T>.Get());
  }
  template <typename T = ::ARManager>
  static T* ARManager() {
    return Handle<T>(arPromise<T>.Get());
  }
  template <typename T = ::ASP_Manager>
  static T* ASP_Manager() {
    return Handle<T>(aspPromise<T>.Get());
  }

 private:
  template <typename T>
  static inline Base::InstancePromise<T> ptPromise;
  template <typename T>
  static inline Base::InstancePromise<T> camPromise;
  template <typename T>
  static inline Base::InstancePromise<T> uiPromise;
  template <typename T>
  static inline Base::InstancePromise<T> srPromise;
  template <typename T>
  static inline Base::InstancePromise<T> cmPromise;
  template <typename T>
  static inline Base::InstancePromise<T> imPromise;
  template <typename T>
  static inline Base::InstancePromise<T> tagPromise;
  template <typename T>
  static inline Base::InstancePromise<T> stPromise;
  template <typename T>
  static inline Base::InstancePromise<T> mousePromise;
  template <typename T>
  static inline Base::InstancePromise<T> interactionPromise;
  template <typename T>
  static inline Base::InstancePromise<T> selectionPromise;
  template <typename T>
  static inline Base::InstancePromise<T> tapPromise;
  template <typename T>
  static inline Base::InstancePromise<T> orbitPromise;
  template <typename T>
  static inline Base::InstancePromise<T> shotPromise;
  template <typename T>
  static inline Base::InstancePromise<T> inputPromise;
  template <typename T>
  static inline Base::InstancePromise<T> lmPromise;
  template <typename T>
  static inline Base::InstancePromise<T> upPromise;
  template <typename T>
  static inline Base::InstancePromise<T> cfgPromise;
  template <typename T>
  static inline Base::InstancePromise<T> panoPromise;
  template <typename T>
  static inline Base::InstancePromise<T> perfPromise;
  template <typename T>
  static inline Base::InstancePromise<T> arPromise;
  template <typename T>
  static inline Base::InstancePromise<T> aspPromise;
};
}  // namespace Platform
