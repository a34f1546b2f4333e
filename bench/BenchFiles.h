#pragma once
// Large files for benchmarks: the same pseudo-random bytes every run (no compression or caching
// shortcut helps either side of a comparison).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

namespace benchfiles {

inline bool WriteRandomFile(const std::filesystem::path& path, size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  std::mt19937_64 rng(42);
  std::vector<uint64_t> block((4u << 20) / sizeof(uint64_t));
  for (size_t written = 0; written < size; written += block.size() * sizeof(uint64_t)) {
    for (auto& v : block) v = rng();
    if (::write(fd, block.data(), block.size() * sizeof(uint64_t)) < 0) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace benchfiles
