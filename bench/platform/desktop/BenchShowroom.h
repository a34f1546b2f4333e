#pragma once
// The showroom-sized scene the desktop benchmarks draw offscreen: the large hall with the ten
// generated cars, a sun, a camera and a small interface.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/backend/desktop/Backend.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace benchshowroom {

struct Showroom {
  std::unique_ptr<engine::desktop::Backend> backend;
  engine::Camera* camera = nullptr;
  std::vector<engine::GameObject*> cars;
  engine::ui::Text* label = nullptr;
  bool ok = false;
};

// Builds the scene and runs its first frames (shader compilation) so they stay out of any
// measurement; marks the benchmark skipped and leaves `ok` false when it cannot.
Showroom Build(benchmark::State& state);
void TearDown(Showroom& s);

}  // namespace benchshowroom
