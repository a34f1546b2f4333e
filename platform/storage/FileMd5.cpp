#include "platform/storage/FileMd5.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// OpenSSL reads its configuration once, on first use. Left to the first digest, that happens on a
// worker thread, and the per-thread error state OpenSSL makes while reading it is not released
// when the worker ends: every process that computed a checksum on a worker would leak it. So OpenSSL is set up, configuration included, on the main
// thread while the program starts.
[[maybe_unused]] const bool kOpenSslReady = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;

struct CtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::string Hex(const unsigned char* digest, unsigned length) {
  static const char digits[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::optional<std::string> FileMd5(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& text) -> std::optional<std::string> {
    if (error) *error = text;
    return std::nullopt;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("can't open " + path + ": " + std::strerror(errno));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
    ::close(fd);
    return fail("MD5 is not available");
  }
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kFileMd5BufferSize]);
  for (;;) {
    ssize_t n = ::read(fd, buffer.get(), kFileMd5BufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string text = "can't read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return fail(text);
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n));
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return Hex(digest, length);
}

std::string Md5Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
  return Hex(digest, length);
}

}  // namespace engine
