#pragma once
// Shared set-up of the reader fuzz targets: quiet logging, input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"

namespace fuzzing {
inline std::string_view Text(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  return {reinterpret_cast<const char*>(data), size};
}
}  // namespace fuzzing
