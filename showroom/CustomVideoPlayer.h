#pragma once
// A small wrapper of a video player for interface screens.
#include <string>

#include "platform/core/Component.h"
#include "platform/video/VideoPlayer.h"

class CustomVideoPlayer : public engine::Component {
  ENGINE_COMPONENT(CustomVideoPlayer)
 public:
  engine::Ref<engine::VideoPlayer> videoPlayer;
  std::string url;  // the last address given

  // Sets the player's address and plays it.
  void PlayVideo(const std::string& address) {
    url = address;
    if (engine::VideoPlayer* p = videoPlayer.get()) {
      p->url = address;
      p->Play();
    }
  }
  void Stop() {
    if (engine::VideoPlayer* p = videoPlayer.get()) p->Stop();
  }

  void VisitFields(engine::Fields& f) override { f("videoPlayer", videoPlayer)("url", url); }
};
