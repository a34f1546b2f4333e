#pragma once
// The video panel of a VIP room. Entering it locks input, brings the camera to the panel and plays
// the panel's video; the end of the video (or the visitor leaving it) unlocks input and returns the
// camera to a car. Leaving the showroom while the video plays ends it and unlocks input too.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/video/VideoPlayer.h"

class VIPManager : public engine::Component {
  ENGINE_COMPONENT(VIPManager)
 public:
  // The name under which the video holds camera input and taps off.
  static inline const std::string InputHold = "vip video";

  // The video player playing now, if any.
  engine::Ref<engine::VideoPlayer> player;

  // Starts the video panel; only in a VIP room.
  void OnEnter();
  // Ends the video: input back on, the player stopped, the camera on a car.
  void ExitVideo();
  // Between OnEnter and the end of the video.
  bool IsOn() const { return on_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Play(engine::VideoPlayer* p);
  void Subscribe(engine::VideoPlayer* p);
  void Unsubscribe();
  void SetInput(bool on);
  // The showroom is being torn down: the video ends without any camera move.
  void EndNow();

  bool on_ = false;
  engine::Ref<engine::VideoPlayer> subscribed_;
  engine::EventToken endToken_ = 0, errorToken_ = 0, mapExitToken_ = 0;
  // The address the panel's player was given by its scene (the player's url is replaced by the
  // file it plays from).
  std::string sourceUrl_;
  std::function<void()> cancelFetch_;
};
