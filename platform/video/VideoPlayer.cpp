#include "platform/video/VideoPlayer.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/video/VideoDecoder.h"

namespace engine {

namespace {

constexpr size_t kQueuedFrames = 4;

// Files and http(s) only (the decoder refuses FFmpeg's other protocols as well).
bool AllowedUrl(const std::string& url) {
  const size_t colon = url.find(':');
  const size_t slash = url.find('/');
  if (colon == std::string::npos || (slash != std::string::npos && slash < colon)) return true;  // a path
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "file" || scheme == "http" || scheme == "https";
}

}  // namespace

// One decoded frame, or the end of a pass through the video.
struct VideoItem {
  double time = 0;  // presentation time on the session clock
  bool end = false;
  bool loops = false;  // end: the decoder goes on with the next pass
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Shared by the player (main thread) and its decoder thread. The decoder touches no engine object.
struct VideoSession {
  std::string url;
  std::string headers;  // "Name: value\r\n" lines
  std::atomic<bool> stop{false};
  std::atomic<bool> looping{false};

  std::mutex mutex;
  std::condition_variable space;
  std::deque<VideoItem> queue;
  bool finished = false;  // the decoder has exited
  std::string error;      // why it could not play
  int width = 0, height = 0;
  double frameRate = 0;

  std::thread thread;

  void Fail(std::string why) {
    std::lock_guard lock(mutex);
    error = std::move(why);
    finished = true;
  }
  // Waits for room in the queue; false when asked to stop.
  bool Push(VideoItem item) {
    std::unique_lock lock(mutex);
    space.wait(lock, [&] { return stop.load() || queue.size() < kQueuedFrames; });
    if (stop) return false;
    queue.push_back(std::move(item));
    return true;
  }
};

namespace {

void Decode(VideoSession* s) {
  double offset = 0;  // session time at which this pass begins
  for (;;) {
    std::string error;
    std::unique_ptr<video::Decoder> d = video::MakeDecoder(error);
    if (!d || !d->Open(s->url, s->headers, &s->stop, error)) {
      s->Fail(s->stop ? "stopped" : error);
      return;
    }
    {
      std::lock_guard lock(s->mutex);
      s->width = d->width();
      s->height = d->height();
      s->frameRate = d->frameRate();
    }
    bool any = false;
    double last = 0;
    video::DecodedFrame frame;
    while (d->Next(frame)) {
      any = true;
      last = frame.time;
      VideoItem item;
      item.time = frame.time + offset;
      item.width = frame.width;
      item.height = frame.height;
      item.rgba = std::move(frame.rgba);
      if (!s->Push(std::move(item))) return;
      frame = video::DecodedFrame{};
    }
    if (s->stop) return;
    if (!any) {
      s->Fail("no video frames");
      return;
    }
    VideoItem end;
    end.end = true;
    end.time = offset + last + 1.0 / d->frameRate();
    end.loops = s->looping.load();
    const bool again = end.loops;
    const double next = end.time;
    if (!s->Push(std::move(end))) return;
    if (!again) {
      std::lock_guard lock(s->mutex);
      s->finished = true;
      return;
    }
    offset = next;
  }
}

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { EndSession(); }

void VideoPlayer::Start() {
  if (playOnAwake) Play();
}

void VideoPlayer::Play() {
  if (url.empty()) {
    Log::Error("VideoPlayer: no url to play");
    return;
  }
  if (!AllowedUrl(url)) {
    Log::Error("VideoPlayer: refused url " + url + ": only files and http(s) addresses play");
    Stop();
    return;
  }
  if (session_ && sessionUrl_ != url) EndSession();
  if (!session_) StartSession();
  playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  EndSession();
}

void VideoPlayer::StartSession() {
  auto s = std::make_shared<VideoSession>();
  s->url = url;
  for (const auto& [name, value] : httpHeaders_) s->headers += name + ": " + value + "\r\n";
  s->looping = isLooping;
  s->thread = std::thread(Decode, s.get());
  session_ = std::move(s);
  sessionUrl_ = url;
  started_ = false;
  waiting_ = true;
  clock_ = passStart_ = lastShown_ = 0;
  shownFrames_ = 0;
}

void VideoPlayer::EndSession() {
  if (!session_) return;
  {
    std::lock_guard lock(session_->mutex);
    session_->stop = true;
  }
  session_->space.notify_all();
  if (session_->thread.joinable()) session_->thread.join();
  session_.reset();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

std::shared_ptr<Texture2D> VideoPlayer::texture() const {
  if (auto t = std::dynamic_pointer_cast<Texture2D>(targetTexture)) return t;
  return ownTexture_;
}

int VideoPlayer::width() const {
  if (!session_) return 0;
  std::lock_guard lock(session_->mutex);
  return session_->width;
}

int VideoPlayer::height() const {
  if (!session_) return 0;
  std::lock_guard lock(session_->mutex);
  return session_->height;
}

double VideoPlayer::frameRate() const {
  if (!session_) return 0;
  std::lock_guard lock(session_->mutex);
  return session_->frameRate;
}

void VideoPlayer::Update() {
  if (!playing_ || !session_) return;
  VideoSession& s = *session_;
  s.looping = isLooping;

  std::string error;
  VideoItem shown;
  bool haveFrame = false;
  int ends = 0;
  bool stopsAtEnd = false;
  {
    std::lock_guard lock(s.mutex);
    if (!s.error.empty()) {
      error = s.error;
    } else {
      const double dt = Time::unscaledDeltaTime;
      double target = clock_ + dt;
      if (waiting_ && s.queue.empty() && started_) {
        // The decoder is behind: the clock runs on only up to the frame that is due.
        clock_ = std::min(clock_ + dt, waitDue_);
      } else if (waiting_ && !s.queue.empty()) {
        // The clock starts with the first frame, however long opening took. After the decoder fell
        // behind, a frame that came late is shown at once and the clock goes on from it: nothing is
        // skipped for a late decoder, and nothing is shown early either.
        waiting_ = false;
        if (!started_) {
          target = clock_ = s.queue.front().time;
          started_ = true;
        } else if (clock_ >= waitDue_ - 1e-9) {
          target = std::max(clock_, s.queue.front().time);
        }
      }
      if (!waiting_) {
        // Times are sums of frame durations: compare with a little slack so rounding never makes a
        // frame wait one step too long (and then show together with its successor).
        constexpr double kSlack = 1e-6;
        while (!s.queue.empty() && s.queue.front().time <= target + kSlack) {
          VideoItem item = std::move(s.queue.front());
          s.queue.pop_front();
          if (item.end) {
            ++ends;
            if (!item.loops) {
              stopsAtEnd = true;
              target = item.time;
              break;
            }
            passStart_ = item.time;
            // The next pass's first frame is due at the end's time.
            lastShown_ = item.time - (s.frameRate > 0 ? 1.0 / s.frameRate : 0.04);
            continue;
          }
          shown = std::move(item);
          haveFrame = true;
        }
        s.space.notify_all();
        if (haveFrame) lastShown_ = shown.time;
        if (s.queue.empty() && !s.finished && !stopsAtEnd) {
          const double step = s.frameRate > 0 ? 1.0 / s.frameRate : 0.04;
          waitDue_ = std::max(lastShown_ + step, clock_);
          target = std::min(target, waitDue_);
          waiting_ = true;
        }
        clock_ = target;
      }
    }
  }

  if (!error.empty()) {
    Log::Errorf("VideoPlayer: cannot play {}: {}", sessionUrl_, error);
    Stop();
    errorReceived.Invoke(this, error);
    return;
  }
  if (haveFrame) {
    ++shownFrames_;
    Show(shown.width, shown.height, std::move(shown.rgba));
  }
  if (stopsAtEnd) {
    playing_ = false;
    EndSession();
  }
  // Handlers may stop or restart the player.
  for (int i = 0; i < ends; ++i) loopPointReached.Invoke(this);
}

void VideoPlayer::Show(int w, int h, std::vector<uint8_t> rgba) {
  std::shared_ptr<Texture2D> frame = std::dynamic_pointer_cast<Texture2D>(targetTexture);
  if (!frame) {
    if (!ownTexture_) {
      ownTexture_ = std::make_shared<Texture2D>(w, h, false);
      ownTexture_->name = gameObject() ? gameObject()->name + " video" : "video";
      ownTexture_->wrapMode = TextureWrapMode::Clamp;
    }
    frame = ownTexture_;
  }
  frame->SetPixelData(w, h, std::move(rgba));
  if (auto rt = std::dynamic_pointer_cast<RenderTexture>(targetTexture)) {
    if (blitToRenderTexture) blitToRenderTexture(*frame, *rt);
    rt->MarkChanged();
  }
  if (renderMode == VideoRenderMode::MaterialOverride) {
    MeshRenderer* r = targetMaterialRenderer.get();
    if (!r) r = GetComponent<MeshRenderer>();
    if (r && r->sharedMaterial()) {
      std::shared_ptr<Material> m = r->material();
      if (m && m->GetTexture(targetMaterialProperty) != frame) m->SetTexture(targetMaterialProperty, frame);
    }
  }
}

}  // namespace engine
