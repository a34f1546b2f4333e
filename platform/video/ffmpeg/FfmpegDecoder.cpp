// The FFmpeg decoder, built as a module of its own and loaded by the video player on first use.
// It links FFmpeg and nothing of the engine.
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/video/VideoDecoder.h"

namespace {

// The buffer starts zeroed and av_strerror writes a text even for a code it does not know, so the
// result is a terminated string in every case.
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// The log level and the network setup hold for the whole process while each pass opens a new
// decoder, possibly on several threads at once, so call_once runs them a single time. Below fatal
// level FFmpeg prints nothing; Open reports its failures through `error`.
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

// Reads one pass through the video.
class FfmpegDecoder final : public engine::video::Decoder {
 public:
  // A failed Open can leave any of these members null, and the free calls accept that. The codec
  // context goes before the format context whose stream it was set up from.
  ~FfmpegDecoder() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_) avformat_close_input(&format_);
  }

  // Prepares one pass from the start of the video. On failure it returns at once and leaves what
  // was made so far to the destructor, so an instance is meant for a single Open, and Next must
  // follow a successful one.
  bool Open(const std::string& url, const std::string& headers, const std::atomic<bool>* stop,
            std::string& error) override {
    InitFfmpeg();
    stop_ = stop;
    format_ = avformat_alloc_context();
    if (!format_) {
      error = "out of memory";
      return false;
    }
    // FFmpeg polls this during blocking reads, and 1 aborts them. It is set before
    // avformat_open_input so that connecting can be interrupted too. The flag is kept by pointer
    // and must outlive the decoder.
    format_->interrupt_callback.callback = [](void* opaque) -> int {
      const auto* stop = static_cast<const std::atomic<bool>*>(opaque);
      return stop && stop->load() ? 1 : 0;
    };
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    AVDictionary* options = nullptr;
    if (!headers.empty()) av_dict_set(&options, "headers", headers.c_str(), 0);
    av_dict_set(&options, "rw_timeout", "15000000", 0);  // microseconds without data on a network stream
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    int rc = avformat_open_input(&format_, url.c_str(), nullptr, &options);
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
    // An unknown average rate has a zero numerator, and the stream's base rate is used then. For
    // example 30000/1001 gives about 29.97. Rates outside 0 to 1000 become 25, because Convert and
    // the player divide by this value.
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    if (frameRate_ <= 0 || frameRate_ > 1000) frameRate_ = 25.0;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) {
      error = "out of memory";
      return false;
    }
    return true;
  }

  double frameRate() const override { return frameRate_; }
  int width() const override { return codec_ ? codec_->width : 0; }
  int height() const override { return codec_ ? codec_->height : 0; }

  // Takes finished frames first and reads a packet only when the codec asks for more input, so a
  // packet is not refused for lack of room. A frame that cannot be converted is passed over.
  bool Next(engine::video::DecodedFrame& out) override {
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
      // After the null packet the codec gives its remaining frames and then AVERROR_EOF; a request
      // for more input at this point also ends the pass.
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
      if (stop_ && stop_->load()) return false;
    }
  }

 private:
  bool Convert(engine::video::DecodedFrame& out) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0) return false;
    // The context is reused while size and pixel format stay the same and rebuilt when they change
    // in mid-stream. Source and target sizes are equal, so only the pixel format is converted.
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGBA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    out.width = w;
    out.height = h;
    // Four bytes a pixel in rows without padding: 1920x1080 takes 8,294,400 bytes with a stride of
    // 7,680.
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride);

    const int64_t ts = frame_->best_effort_timestamp;
    double t;
    if (ts == AV_NOPTS_VALUE) {
      t = haveTime_ ? lastTime_ + 1.0 / frameRate_ : 0.0;
    } else {
      // Streams need not begin at zero, so times count from the first timestamp seen. With a time
      // base of 1/90000 and a first timestamp of 9000, a frame at 12000 gets 3000/90000, about
      // 0.033 seconds.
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

  const std::atomic<bool>* stop_ = nullptr;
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

}  // namespace

// The name must equal kMakeDecoderSymbol, since the host finds it with dlsym. The caller owns the
// returned object and deletes it through the virtual destructor.
extern "C" __attribute__((visibility("default"))) engine::video::Decoder* vellmora_video_make_decoder() {
  return new FfmpegDecoder();
}
