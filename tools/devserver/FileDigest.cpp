/*
 * Computes a file's MD5 block by block and keeps the result per path, to be reused while size and
 * modification time still match. Md5 takes both stamps, looks in the map, and on a miss calls
 * Md5OfFile and takes the stamps again before storing. The mutex guards the map and the counter,
 * not the file reading.
 */
#include "tools/devserver/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace devserver {

std::optional<std::string> Md5OfFile(const std::filesystem::path& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), n) != 1) return std::nullopt;
    // A short read means end of file or an error, and ferror tells them apart. An empty file ends
    // here on the first pass and yields the digest of no input.
    if (n < buffer.size()) {
      if (std::ferror(in.get())) return std::nullopt;
      break;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
  static const char* hex = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(hex[digest[i] >> 4]);
    text.push_back(hex[digest[i] & 15]);
  }
  return text;
}

std::optional<std::string> FileDigests::Md5(const std::filesystem::path& file) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  auto mtime = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  const std::string key = file.string();
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.size == size && it->second.mtime == mtime) return it->second.digest;
  }
  // Hashed without the lock, so a large file does not hold up other lookups; two threads that miss
  // on the same path both read it.
  auto digest = Md5OfFile(file);
  if (!digest) return std::nullopt;
  // Only remember the digest when the file did not change while it was read.
  uintmax_t sizeAfter = std::filesystem::file_size(file, ec);
  // This call overwrites ec, but a failed file_size returns the largest uintmax_t, which does not
  // match the earlier size.
  auto mtimeAfter = std::filesystem::last_write_time(file, ec);
  std::lock_guard lock(mutex_);
  ++computed_;
  if (!ec && sizeAfter == size && mtimeAfter == mtime) entries_[key] = Entry{size, mtime, *digest};
  return digest;
}

uint64_t FileDigests::Computed() const {
  std::lock_guard lock(mutex_);
  return computed_;
}

}  // namespace devserver
