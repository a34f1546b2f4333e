#pragma once
// Whether the plane framework can be used at all: on a phone, whether the AR services package is
// installed (a failed query counts as not installed); on the desktop, what the settings say.
#include "platform/ar/ARSettings.h"

class ARSupportChecker {
 public:
  static bool IsSupported() { return engine::ar::SimSettings::servicesInstalled; }
};
