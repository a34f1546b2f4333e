/*
 * Gives each object a unique id, counted up from 1, and the shared record weak handles check.
 */
#include "platform/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId.fetch_add(1)), life_(std::make_shared<detail::Life>()) { life_->object = this; }

Object::~Object() {
  life_->alive = false;
  life_->object = nullptr;
}

Asset::~Asset() = default;

}  // namespace engine
