#pragma once
// Text members of large documents. A document of many records with many short texts (the stock
// document has tens of thousands) keeps them in one TextBuffer instead of a string each: reading a
// text is then one copy and no allocation, and the records are half the size.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::json {

// A text held in a TextBuffer (or a string literal). Reads like a std::string_view; valid while the
// buffer that holds it lives, which is as long as the record that owns that buffer.
class Text : public std::string_view {
 public:
  constexpr Text() = default;
  // String literals and other texts that live for the whole run.
  constexpr Text(const char* literal) : std::string_view(literal) {}
  // A view the caller keeps alive (a TextBuffer's copy, for one).
  constexpr explicit Text(std::string_view kept) : std::string_view(kept) {}
  // A temporary string would leave the text pointing at freed memory.
  Text(std::string&&) = delete;
};

// Copies of texts, kept in large blocks. Not shared between threads while it is written to: a read
// in parts gives each part a buffer of its own and adopts them afterwards.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(TextBuffer&&) noexcept = default;
  TextBuffer& operator=(TextBuffer&&) noexcept = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // A copy of `s` that lives as long as this buffer. Empty texts take no space.
  Text Keep(std::string_view s) {
    if (s.empty()) return Text();
    if (s.size() > static_cast<size_t>(end_ - at_)) Grow(s.size());
    char* copy = at_;
    CopyShort(copy, s.data(), s.size());
    at_ += s.size();
    return Text(std::string_view(copy, s.size()));
  }
  // Takes over the blocks (and what they hold) of another buffer.
  void Adopt(TextBuffer&& other);
  // Keeps another buffer alive as long as this one: texts read earlier into the same record.
  void Hold(std::shared_ptr<const TextBuffer> earlier);
  // Bytes of text kept (in this buffer's own blocks).
  size_t Bytes() const { return bytes_ + static_cast<size_t>(at_ - blockStart_); }

 private:
  void Grow(size_t atLeast);
  // Most texts are a few dozen bytes: copied inline with two overlapping moves of a fixed size
  // instead of a call to memcpy each.
  static void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 16 && n <= 32) {
      Overlapping<16>(to, from, n);
    } else if (n >= 8 && n < 16) {
      Overlapping<8>(to, from, n);
    } else if (n >= 4 && n < 8) {
      Overlapping<4>(to, from, n);
    } else if (n < 4) {
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, n);
    }
  }
  // n bytes, W <= n <= 2W, as the first and the last W (both read before either is written).
  template <size_t W>
  static void Overlapping(char* to, const char* from, size_t n) {
    char head[W], tail[W];
    std::memcpy(head, from, W);
    std::memcpy(tail, from + n - W, W);
    std::memcpy(to, head, W);
    std::memcpy(to + n - W, tail, W);
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::shared_ptr<const TextBuffer>> held_;
  char* blockStart_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
  size_t bytes_ = 0;  // bytes in the blocks before the current one
  size_t nextSize_ = 4096;
};

}  // namespace engine::json
