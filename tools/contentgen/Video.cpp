/*
 * Draws a short clip frame by frame and encodes it with FFmpeg as MPEG-4 in an AVI container.
 * WriteShowcaseVideo sets up muxer, encoder and stream in the order FFmpeg demands, then sends
 * each drawn frame to the encoder and moves the resulting packets into the file. Encoder owns the
 * FFmpeg objects, and Check turns any failure into an exception that releases them on the way out.
 */
#include "tools/contentgen/Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace contentgen {
namespace {

// One frame of the clip in YUV 4:2:0: a slow colour sweep behind a light band that glides across,
// like a reflection running over lacquer.
void DrawFrame(AVFrame* f, int index, int fps, int seconds) {
  const int w = f->width, h = f->height;
  const double t = double(index) / double(fps * seconds);  // 0..1 over the clip, so it loops cleanly
  // The band's centre runs from -0.3 to 1.3 in picture widths, so it is outside the picture at
  // both ends and the loop shows no jump.
  const double band = -0.3 + 1.6 * t;
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by linesize, not width, because FFmpeg may pad them.
    uint8_t* row = f->data[0] + y * f->linesize[0];
    for (int x = 0; x < w; ++x) {
      double u = double(x) / w, v = double(y) / h;
      double d = u - band - 0.35 * (v - 0.5);
      double glow = std::exp(-d * d * 90.0);
      double base = 40.0 + 60.0 * v + 20.0 * std::sin(6.2831853 * (u + t));
      // Base and glow can reach 120 + 150 = 270, so the sum is clamped to 16 to 235, the usual
      // video range for luma.
      row[x] = uint8_t(std::clamp(base + 150.0 * glow, 16.0, 235.0));
    }
  }
  // In 4:2:0 one chroma sample covers 2 by 2 pixels, so width and height should be even. The
  // values stay within 88 to 168 and 100 to 156 and need no clamp.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* cb = f->data[1] + y * f->linesize[1];
    uint8_t* cr = f->data[2] + y * f->linesize[2];
    for (int x = 0; x < w / 2; ++x) {
      double a = 6.2831853 * (t + double(x) / w);
      cb[x] = uint8_t(128.0 + 40.0 * std::cos(a));
      cr[x] = uint8_t(128.0 + 28.0 * std::sin(a));
    }
  }
}

// All pointers start as null and the release calls accept null, so a setup that stops halfway
// still cleans up. The file is closed before the context that holds its handle is freed.
struct Encoder {
  AVFormatContext* oc = nullptr;
  AVCodecContext* c = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* pkt = nullptr;
  ~Encoder() {
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    if (oc && oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
  }
};

void Check(bool ok, const std::filesystem::path& path, const char* what) {
  if (!ok) throw std::runtime_error("cannot write the video " + path.string() + ": " + what);
}

}  // namespace

void WriteShowcaseVideo(const std::filesystem::path& path, int width, int height, int fps, int seconds) {
  // Staying in the target's directory keeps the later rename within one file system.
  const std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + ".part.avi");
  {
    // The block ends before the rename, so the file is closed by then.
    Encoder e;
    Check(avformat_alloc_output_context2(&e.oc, nullptr, "avi", temp.c_str()) >= 0 && e.oc, path, "no AVI muxer");
    e.oc->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    Check(codec != nullptr, path, "no MPEG-4 encoder");
    AVStream* st = avformat_new_stream(e.oc, nullptr);
    e.c = avcodec_alloc_context3(codec);
    Check(st && e.c, path, "out of memory");
    e.c->width = width;
    e.c->height = height;
    e.c->time_base = {1, fps};
    e.c->framerate = {fps, 1};
    e.c->pix_fmt = AV_PIX_FMT_YUV420P;
    e.c->gop_size = fps;
    e.c->max_b_frames = 0;
    e.c->bit_rate = 1500000;
    e.c->thread_count = 1;  // one thread: the same bytes every run
    e.c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Must be set before the encoder opens, since it decides where the codec headers go.
    if (e.oc->oformat->flags & AVFMT_GLOBALHEADER) e.c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(e.c, codec, nullptr) >= 0, path, "the encoder does not open");
    Check(avcodec_parameters_from_context(st->codecpar, e.c) >= 0, path, "stream parameters");
    st->time_base = e.c->time_base;
    Check(avio_open(&e.oc->pb, temp.c_str(), AVIO_FLAG_WRITE) >= 0, path, "the file does not open");
    Check(avformat_write_header(e.oc, nullptr) >= 0, path, "the header");
    e.frame = av_frame_alloc();
    e.pkt = av_packet_alloc();
    Check(e.frame && e.pkt, path, "out of memory");
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = width;
    e.frame->height = height;
    Check(av_frame_get_buffer(e.frame, 0) >= 0, path, "frame buffer");
    auto drain = [&] {
      while (avcodec_receive_packet(e.c, e.pkt) == 0) {
        // Writing the header may change the stream's time base, so timestamps are converted from
        // encoder units to stream units.
        av_packet_rescale_ts(e.pkt, e.c->time_base, st->time_base);
        e.pkt->stream_index = st->index;
        Check(av_interleaved_write_frame(e.oc, e.pkt) >= 0, path, "writing a frame");
      }
    };
    const int frames = fps * seconds;
    for (int i = 0; i < frames; ++i) {
      // The encoder may still hold the previous picture's buffer; this gives a fresh copy in that
      // case.
      Check(av_frame_make_writable(e.frame) >= 0, path, "frame buffer");
      DrawFrame(e.frame, i, fps, seconds);
      // Counts in units of 1 / fps, so the frame index is the timestamp.
      e.frame->pts = i;
      Check(avcodec_send_frame(e.c, e.frame) >= 0, path, "encoding");
      drain();
    }
    // A null frame tells the encoder to finish, and the last drain collects what it held back.
    avcodec_send_frame(e.c, nullptr);
    drain();
    Check(av_write_trailer(e.oc) >= 0, path, "the trailer");
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw std::runtime_error("cannot move the video into place: " + path.string());
  }
}

}  // namespace contentgen
