#pragma once
// A 64-bit digest of everything that decides what a window shows, so that a frame identical to
// the one on screen need not be drawn again. Values are mixed a word at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine::desktop {

class FrameSignature {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
      p += 8;
      size -= 8;
    }
    uint64_t tail = size;
    for (size_t i = 0; i < size; ++i) tail = (tail << 8) | p[i];
    Mix(tail);
  }
  template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> FrameSignature& operator<<(T value) {
    uint64_t w = 0;
    std::memcpy(&w, &value, sizeof value);
    Mix(w);
    return *this;
  }
  uint64_t value() const { return state_; }

 private:
  void Mix(uint64_t w) {
    state_ ^= w + 0x9e3779b97f4a7c15ull + (state_ << 6) + (state_ >> 2);
    state_ *= 0xff51afd7ed558ccdull;
    state_ ^= state_ >> 33;
  }
  uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace engine::desktop
