#pragma once
// A page that plays one video from an address and fades away when the video ends. Showing the
// page starts playback; hiding it stops playback.
#include <functional>
#include <string>

#include "platform/video/VideoPlayer.h"
#include "ui/Page.h"

class UI_CustomVideoPlayer : public Kit::UI::Page {
  ENGINE_COMPONENT(UI_CustomVideoPlayer)
 public:
  engine::Ref<engine::VideoPlayer> videoPlayer;
  // The address to play (a backend media address plays from the media cache).
  std::string videoUrl;

  // Bound to controls: Play gives the player the address and shows the page; Stop hides it.
  void Play();
  void Stop();

  void Initialize() override;
  void Show() override;
  void Hide() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void StartPlayback();
  engine::EventToken endToken_ = 0;
  engine::Ref<engine::VideoPlayer> subscribed_;
  std::string playable_;  // the address the player opens, once fetched
  std::string fetchedFor_;
  std::function<void()> cancelFetch_;
  bool wanted_ = false;  // the page is shown (or showing): play once the address is there
};
