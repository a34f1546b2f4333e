#pragma once
// MD5 digest (RFC 1321) of a file's bytes, read sequentially through one large buffer. Blocking:
// callers that must not stall a frame run it on a worker thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The digest as 32 lower-case hexadecimal digits, or nothing when the file cannot be opened or
// read (`error` then says why).
std::optional<std::string> FileMd5(const std::string& path, std::string* error = nullptr);
// The digest of bytes in memory, same form.
std::string Md5Hex(const void* data, size_t size);
inline std::string Md5Hex(std::string_view data) { return Md5Hex(data.data(), data.size()); }

// The size of the buffer FileMd5 reads through.
inline constexpr size_t kFileMd5BufferSize = 1000000;

}  // namespace engine
