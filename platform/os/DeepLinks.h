#pragma once
// Links of the application's own scheme: the one that started the application and the ones that
// arrive while it runs (handed over by a second launch). Activations reach listeners on the main
// thread.
#include <string>

#include "platform/core/Event.h"

namespace engine::os {

struct DeepLinks {
  // The link given at launch; empty when the application was started without one.
  static const std::string& LaunchURL();
  static void SetLaunchURL(std::string url);
  // Raised on the main thread for each link that arrives while the application runs.
  static Event<const std::string&>& OnActivated();
  // Hands a link to the listeners during the next frame; safe from any thread.
  static void Activate(std::string url);
  // Forgets the launch link and the listeners (between tests).
  static void Reset();
};

}  // namespace engine::os
