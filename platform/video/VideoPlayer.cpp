#include "platform/video/VideoPlayer.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

constexpr size_t kQueuedFrames = 4;

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

void InitFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_FATAL);
    avformat_network_init();
  });
}

// Files and http(s) only: FFmpeg's other protocols (concat, subfile, pipe, tcp, ...) would let a
// url from content read or reach things a video address never should.
constexpr const char* kProtocols = "file,http,https,tcp,tls";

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

// Reads one pass through the video.
class Decoder {
 public:
  explicit Decoder(VideoSession& s) : s_(s) {}
  ~Decoder() {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_) avformat_close_input(&format_);
  }

  bool Open(std::string& error) {
    format_ = avformat_alloc_context();
    if (!format_) {
      error = "out of memory";
      return false;
    }
    format_->interrupt_callback.callback = [](void* opaque) -> int {
      return static_cast<VideoSession*>(opaque)->stop.load() ? 1 : 0;
    };
    format_->interrupt_callback.opaque = &s_;
    AVDictionary* options = nullptr;
    if (!s_.headers.empty()) av_dict_set(&options, "headers", s_.headers.c_str(), 0);
    av_dict_set(&options, "rw_timeout", "15000000", 0);
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);  // microseconds without data on a network stream
    int rc = avformat_open_input(&format_, s_.url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
      format_ = nullptr;  // freed by avformat_open_input
      error = AvError(rc);
      return false;
    }
    if ((rc = avformat_find_stream_info(format_, nullptr)) < 0) {
      error = AvError(rc);
      return false;
    }
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) {
      error = "no video stream";
      return false;
    }
    AVStream* st = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0) {
      error = "cannot set up the decoder";
      return false;
    }
    codec_->thread_count = 0;
    if ((rc = avcodec_open2(codec_, codec, nullptr)) < 0) {
      error = AvError(rc);
      return false;
    }
    timeBase_ = av_q2d(st->time_base);
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    if (frameRate_ <= 0 || frameRate_ > 1000) frameRate_ = 25.0;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ && frame_;
  }

  double frameRate() const { return frameRate_; }
  int width() const { return codec_ ? codec_->width : 0; }
  int height() const { return codec_ ? codec_->height : 0; }

  // The next frame converted to RGBA with its time from the start of the pass; false at the end.
  bool Next(VideoItem& out) {
    for (;;) {
      int rc = avcodec_receive_frame(codec_, frame_);
      if (rc == 0) {
        bool ok = Convert(out);
        av_frame_unref(frame_);
        if (ok) return true;
        continue;
      }
      if (rc == AVERROR_EOF) return false;
      if (rc != AVERROR(EAGAIN)) return false;
      if (draining_) return false;
      rc = av_read_frame(format_, packet_);
      if (rc < 0) {
        // End of the file (or a read error): flush what the decoder still holds.
        draining_ = true;
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);  // bad packets are skipped
      av_packet_unref(packet_);
      if (s_.stop) return false;
    }
  }

 private:
  bool Convert(VideoItem& out) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0) return false;
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGBA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride);

    const int64_t ts = frame_->best_effort_timestamp;
    double t;
    if (ts == AV_NOPTS_VALUE) {
      t = haveTime_ ? lastTime_ + 1.0 / frameRate_ : 0.0;
    } else {
      if (!haveFirst_) {
        firstTs_ = ts;
        haveFirst_ = true;
      }
      t = static_cast<double>(ts - firstTs_) * timeBase_;
    }
    if (haveTime_ && t < lastTime_) t = lastTime_;  // never backwards
    lastTime_ = t;
    haveTime_ = true;
    out.time = t;
    return true;
  }

  VideoSession& s_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  double timeBase_ = 0;
  double frameRate_ = 25;
  bool draining_ = false;
  bool haveFirst_ = false;
  int64_t firstTs_ = 0;
  bool haveTime_ = false;
  double lastTime_ = 0;
};

void Decode(VideoSession* s) {
  InitFfmpeg();
  double offset = 0;  // session time at which this pass begins
  for (;;) {
    Decoder d(*s);
    std::string error;
    if (!d.Open(error)) {
      s->Fail(s->stop ? "stopped" : error);
      return;
    }
    {
      std::lock_guard lock(s->mutex);
      s->width = d.width();
      s->height = d.height();
      s->frameRate = d.frameRate();
    }
    bool any = false;
    double last = 0;
    VideoItem item;
    while (d.Next(item)) {
      any = true;
      last = item.time;
      item.time += offset;
      if (!s->Push(std::move(item))) return;
      item = VideoItem{};
    }
    if (s->stop) return;
    if (!any) {
      s->Fail("no video frames");
      return;
    }
    VideoItem end;
    end.end = true;
    end.time = offset + last + 1.0 / d.frameRate();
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
