#pragma once
// What the video player asks of a decoder: open an address and hand over its frames, converted
// to RGBA, one pass at a time. The decoder behind it (FFmpeg) lives in a module of its own that is
// loaded on the first Play, so that starting the application does not load and link the hundred
// or so libraries FFmpeg brings with it. The module touches no engine object.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::video {

struct DecodedFrame {
  double time = 0;  // from the start of the pass, never backwards
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Opens `url` (a path, file:// or http(s) address); `headers` are "Name: value\r\n" lines sent
  // with http(s) requests. A set `stop` interrupts opening and reading. False with `error`.
  virtual bool Open(const std::string& url, const std::string& headers, const std::atomic<bool>* stop,
                    std::string& error) = 0;
  // The next frame of the pass; false at its end (or when stopped).
  virtual bool Next(DecodedFrame& out) = 0;
  virtual double frameRate() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// The module's one entry point, a C symbol so it is found by name.
using MakeDecoderFn = Decoder* (*)();
inline constexpr const char* kMakeDecoderSymbol = "vellmora_video_make_decoder";
inline constexpr const char* kDecoderModuleName = "libvellmora_video_ffmpeg.so";

// A new decoder from the module, which is loaded on the first call (thread-safe). Null with
// `error` when the module cannot be found or loaded; the module is looked for beside the
// executable, in ../lib/vellmora/ from it (an installed layout) and in the build tree.
std::unique_ptr<Decoder> MakeDecoder(std::string& error);

}  // namespace engine::video
