#pragma once
// A sound of a showroom that controls start and stop, and that ends when the showroom is left.
// The engine has no audio output yet, so the behaviour has nothing to drive; scenes may carry it.
#include "platform/core/Component.h"

class AudioSourceToggle : public engine::Component {
  ENGINE_COMPONENT(AudioSourceToggle)
};
