#pragma once
// MD5 digests of content files, remembered by (path, size, modification time) so that revalidating
// an unchanged large file does not read it again. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace devserver {

class FileDigests {
 public:
  // The lowercase hex MD5 of the file, or empty when it cannot be read.
  std::optional<std::string> Md5(const std::filesystem::path& file);
  // How many times a file was actually read (the rest were answered from memory).
  uint64_t Computed() const;

 private:
  struct Entry {
    uintmax_t size = 0;
    std::filesystem::file_time_type mtime;
    std::string digest;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t computed_ = 0;
};

// The lowercase hex MD5 of a whole file read sequentially; empty optional on a read error.
std::optional<std::string> Md5OfFile(const std::filesystem::path& file);

}  // namespace devserver
