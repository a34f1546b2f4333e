// A full layout rebuild of a 2,000-element interface tree and one frame of pointer routing over
// it, against a plain traversal of the same tree.
#include <functional>

#include "bench/BenchRatio.h"
#include "platform/core/Player.h"
#include "platform/render/Screen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr int kRows = 200;
// The canvas and the list object come on top of the 200 x (1 + 9) elements.
constexpr int kPerRow = 9;  // 200 rows of a row object and 9 cells: 2,000 elements

// Each benchmark builds its own tree before its timed loop, so construction is not measured. The
// reset at both ends keeps one benchmark's objects out of the next one's scene.
struct Tree {
  GameObject* canvasGo = nullptr;
  RectTransform* list = nullptr;
  Tree() {
    Player::Reset();
    Screen::SetResolution(1080, 1920, true);
    canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // The screen is exactly twice this in both directions (1080 / 540 and 1920 / 960), so width
    // and height ask for the same scale of 2.
    canvas->referenceResolution = {540, 960};
    auto* listGo = GameObject::Create("List", canvasGo);
    list = RectTransform::Of(listGo);
    list->Set({0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
    listGo->AddComponent<VerticalLayoutGroup>();
    for (int r = 0; r < kRows; ++r) {
      auto* row = GameObject::Create("Row", listGo);
      RectTransform::Of(row)->Set({0, 1}, {0, 1}, {}, {540, 40}, {0.5f, 0.5f});
      row->AddComponent<HorizontalLayoutGroup>();
      for (int c = 0; c < kPerRow; ++c) {
        auto* cell = GameObject::Create("Cell", row);
        // Nine cells of 50 take 450 of the row's 540 units.
        RectTransform::Of(cell)->Set({0, 0}, {0, 0}, {}, {50, 40}, {0.5f, 0.5f});
        cell->AddComponent<Image>();
      }
    }
    // Laid out once here, because the traversal and pointer loops never rebuild and need finished
    // rectangles from their first pass.
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
  }
  ~Tree() { Player::Reset(); }
};

// The baseline: visiting every element and reading its rectangle.
float PlainTraversal(Transform* t) {
  float sum = 0;
  for (Transform* c : t->children()) {
    // An object without a RectTransform adds nothing, but its children are still visited. The
    // widths are summed so that the reads have a result the caller can keep alive.
    if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) sum += rt->canvasRect().width;
    sum += PlainTraversal(c);
  }
  return sum;
}

void BM_PlainTraversal(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) benchmark::DoNotOptimize(PlainTraversal(tree.canvasGo->transform()));
}
BENCHMARK(BM_PlainTraversal)->Unit(benchmark::kMicrosecond);

void BM_LayoutRebuild(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    LayoutRebuilder::ForceRebuildLayoutImmediate(tree.list);
    // The rebuild returns nothing to hold on to, so this makes the compiler treat its memory
    // writes as observed.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LayoutRebuild)->Unit(benchmark::kMicrosecond);
RATIO("BM_LayoutRebuild", "BM_PlainTraversal", 10.0, true);

void BM_PointerRouting(benchmark::State& state) {
  Tree tree;
  float x = 0;
  for (auto _ : state) {
    // The pointer sweeps across the screen at half its height: 7, 14 and so on up to 1001, then
    // back to 0, always within the 1080 pixels.
    x = x > 1000 ? 0 : x + 7;
    benchmark::DoNotOptimize(EventSystem::Raycast({x, 960}));
  }
}
BENCHMARK(BM_PointerRouting)->Unit(benchmark::kMicrosecond);
RATIO("BM_PointerRouting", "BM_PlainTraversal", 10.0, true);

}  // namespace

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
