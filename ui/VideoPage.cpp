/*
 * Plays a video once its address has been resolved. Play starts a fetch when videoUrl has changed
 * and then shows the page; playback begins from whichever comes last, the showing or the fetched
 * address. The end of the video, a failed fetch and Stop all lead to Hide.
 */
#include "ui/VideoPage.h"

#include "ui/VideoSource.h"

void UI_CustomVideoPlayer::Initialize() {
  Page::Initialize();
  if (engine::VideoPlayer* p = videoPlayer.get()) {
    p->isLooping = false;
    // OnDestroy removes the handler from this remembered player, even if videoPlayer points to
    // another one by then.
    subscribed_.Reset(p);
    engine::Ref<UI_CustomVideoPlayer> self(this);
    endToken_ = p->loopPointReached.Add([self](engine::VideoPlayer*) {
      if (self) self->Hide();
    });
  }
}

void UI_CustomVideoPlayer::OnDestroy() {
  if (auto cancel = std::move(cancelFetch_)) cancel();
  if (engine::VideoPlayer* p = subscribed_.get()) p->loopPointReached.Remove(endToken_);
}

void UI_CustomVideoPlayer::Play() {
  // Playing the same address again reuses the fetch, whether finished or still pending.
  if (fetchedFor_ != videoUrl) {
    fetchedFor_ = videoUrl;
    playable_.clear();
    if (auto cancel = std::move(cancelFetch_)) cancel();
    engine::Ref<UI_CustomVideoPlayer> self(this);
    cancelFetch_ = Kit::UI::FetchVideo(
        videoUrl,
        [self](const std::string& address) {
          UI_CustomVideoPlayer* page = self.get();
          if (!page) return;
          page->cancelFetch_ = nullptr;
          page->playable_ = address;
          if (engine::VideoPlayer* p = page->videoPlayer.get()) p->url = address;
          // If the page was hidden during the fetch, the address is only stored for a later
          // showing.
          if (page->wanted_) page->StartPlayback();
        },
        [self] {
          UI_CustomVideoPlayer* page = self.get();
          if (!page) return;
          page->cancelFetch_ = nullptr;
          page->fetchedFor_.clear();  // the next Play asks again
          page->Hide();
        });
  } else if (engine::VideoPlayer* p = videoPlayer.get(); p && !playable_.empty()) {
    p->url = playable_;
  }
  Show();
}

void UI_CustomVideoPlayer::Stop() { Hide(); }

void UI_CustomVideoPlayer::Show() {
  Page::Show();
  wanted_ = true;
  StartPlayback();
}

void UI_CustomVideoPlayer::Hide() {
  Page::Hide();
  wanted_ = false;
  if (engine::VideoPlayer* p = videoPlayer.get()) p->Stop();
}

void UI_CustomVideoPlayer::StartPlayback() {
  engine::VideoPlayer* p = videoPlayer.get();
  // While a fetch is pending playable_ is empty, which keeps the player from starting an earlier
  // address. With no fetch made, the player's own url is used.
  if (!p || p->url.empty() || (!fetchedFor_.empty() && playable_.empty())) return;
  p->Play();
}

void UI_CustomVideoPlayer::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("videoPlayer", videoPlayer)("videoUrl", videoUrl);
}
