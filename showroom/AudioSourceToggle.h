#pragma once
// A sound of a showroom that controls start and stop, and that ends when the showroom is left.
// The engine has no audio output yet, so the behaviour keeps only whether its sound plays.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class AudioSourceToggle : public engine::Component {
  ENGINE_COMPONENT(AudioSourceToggle)
 public:
  bool isPlaying() const { return playing_; }
  void Toggle() { playing_ = !playing_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }

  // Registers Stop for OnMapExit; the registration goes with the toggle.
  void Start() override;
  void OnDestroy() override;

 private:
  bool playing_ = false;
  engine::EventToken mapExitToken_ = 0;
};
