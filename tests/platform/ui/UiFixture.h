/*
 * Sets up the common ground for UI layout tests: each test gets a reset player, a fixed screen and
 * a root canvas, and the player is reset again afterwards. Tests hang rectangles under that canvas
 * through one helper that sets anchors, position, size and pivot together, then compare the
 * laid-out result with a tolerance of a hundredth of a unit.
 */
#pragma once
// A phone-sized screen with one canvas scaled from a half-size reference resolution (scale 2).
#include <gtest/gtest.h>

#include "platform/core/Player.h"
#include "platform/render/Screen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Screen::SetResolution(1080, 1920, true);
    canvasGo = GameObject::Create("Canvas");
    canvas = canvasGo->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // Width gives 1080 / 540 = 2 and height 1920 / 960 = 2, so the scale is the same whichever
    // axis it is taken from.
    canvas->referenceResolution = {540, 960};
  }
  void TearDown() override { Player::Reset(); }

  RectTransform* Rect(const std::string& name, GameObject* parent, Vector2 amin, Vector2 amax, Vector2 pos,
                      Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = RectTransform::Of(go);
    rt->Set(amin, amax, pos, size, pivot);
    return rt;
  }

  GameObject* canvasGo = nullptr;
  Canvas* canvas = nullptr;
};

inline void ExpectRect(const engine::Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}

}  // namespace uitest
