#include "platform/json/Text.h"

#include <algorithm>

namespace engine::json {

namespace {
// Blocks grow to this size; it is also about the most a buffer leaves unused in its last block.
constexpr size_t kLargestBlock = size_t(256) << 10;
}  // namespace

void TextBuffer::Grow(size_t atLeast) {
  bytes_ += static_cast<size_t>(at_ - blockStart_);
  const size_t size = std::max(nextSize_, atLeast);
  nextSize_ = std::min(nextSize_ * 2, kLargestBlock);
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  blockStart_ = at_ = blocks_.back().get();
  end_ = blockStart_ + size;
}

void TextBuffer::Adopt(TextBuffer&& other) {
  if (&other == this) return;
  // This buffer goes on writing in its own block; the other's blocks are only kept.
  bytes_ += other.Bytes();
  for (auto& b : other.blocks_) blocks_.push_back(std::move(b));
  for (auto& h : other.held_) held_.push_back(std::move(h));
  other = TextBuffer();
}

void TextBuffer::Hold(std::shared_ptr<const TextBuffer> earlier) {
  if (earlier) held_.push_back(std::move(earlier));
}

}  // namespace engine::json
