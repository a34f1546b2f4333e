/*
 * Creates the offscreen backend on the first call and returns the same pointer afterwards; a
 * failed attempt is remembered as null and not retried, and the global environment resets the
 * player before it destroys the backend.
 */
#include "tests/platform/backend/desktop/RenderFixture.h"

#include <memory>

#include "platform/core/Player.h"

namespace engine::desktop::rendertest {

namespace {
std::unique_ptr<Backend> gBackend;
bool gTried = false;

// Tears the backend down before the process's static objects go.
class Teardown : public ::testing::Environment {
 public:
  void TearDown() override {
    Player::Reset();
    gBackend.reset();
  }
};
const auto* const gTeardown = ::testing::AddGlobalTestEnvironment(new Teardown);
}  // namespace

Backend* SharedBackend() {
  if (!gTried) {
    gTried = true;
    BackendOptions o;
    o.offscreen = true;
    o.width = 160;
    o.height = 120;
    gBackend = Backend::Create(o);
  }
  return gBackend.get();
}

}  // namespace engine::desktop::rendertest
