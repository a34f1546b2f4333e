#include "platform/video/VideoDecoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace engine::video {

namespace {

namespace fs = std::filesystem;

struct Module {
  MakeDecoderFn make = nullptr;
  std::string error;
};

// Absolute places only: a module is never looked for in the working folder or along a search
// path another program could fill.
std::vector<fs::path> Candidates() {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    out.push_back(exe.parent_path() / kDecoderModuleName);
    out.push_back(exe.parent_path().parent_path() / "lib" / "vellmora" / kDecoderModuleName);
  }
#ifdef VELLMORA_VIDEO_MODULE_PATH
  out.emplace_back(VELLMORA_VIDEO_MODULE_PATH);
#endif
  return out;
}

Module Load() {
  Module m;
  std::string tried;
  for (const fs::path& path : Candidates()) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    // Kept loaded for the rest of the run: decoders come and go, their code stays.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      tried += (tried.empty() ? "" : "; ") + path.string() + ": " + (why ? why : "cannot be loaded");
      continue;
    }
    if (auto make = reinterpret_cast<MakeDecoderFn>(dlsym(handle, kMakeDecoderSymbol))) {
      m.make = make;
      Log::Infof("[VIDEO] decoder module {}", path.string());
      return m;
    }
    tried += (tried.empty() ? "" : "; ") + path.string() + ": no decoder entry";
  }
  m.error = "video decoding is not available (" + (tried.empty() ? std::string(kDecoderModuleName) + " not found" : tried) + ")";
  Log::Error("[VIDEO] " + m.error);
  return m;
}

}  // namespace

std::unique_ptr<Decoder> MakeDecoder(std::string& error) {
  static std::once_flag once;
  static Module module;
  std::call_once(once, [] { module = Load(); });
  if (!module.make) {
    error = module.error;
    return nullptr;
  }
  std::unique_ptr<Decoder> d(module.make());
  if (!d) error = "the decoder could not be made";
  return d;
}

}  // namespace engine::video
