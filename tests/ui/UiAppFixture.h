/*
 * Gives each UI test a fresh world: a reset player, an empty instance manifest, a portrait screen
 * and one canvas as the root for what the test builds. These are shared by the whole process, so
 * they are reset before and after each test. Pages made here can be recorded into one list, which
 * keeps the order of events across several pages.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hub.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "ui/Page.h"

namespace uiapp {

using namespace engine;
using namespace engine::ui;
using Kit::UI::Page;

class AppUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Screen::SetResolution(1080, 1920, true);
    Screen::orientation = ScreenOrientation::Portrait;
    canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Screen::SetResolution(1080, 1920, true);
  }

  // An object with a rectangle and a canvas group, carrying a page of type T.
  template <typename T>
  T* MakePage(const std::string& name, GameObject* parent = nullptr, bool withGroup = true) {
    GameObject* go = GameObject::Create(name, parent ? parent : canvasGo);
    RectTransform::Of(go)->Stretch();
    if (withGroup) go->AddComponent<CanvasGroup>();
    return go->AddComponent<T>();
  }

  // Records the page's events as "<prefix>preShow" etc.
  void Record(Page* p, const std::string& prefix = "") {
    // The listeners capture the fixture, and the prefix tells the pages apart in the common list.
    p->preShow.Add([this, prefix] { seen.push_back(prefix + "preShow"); });
    p->postShow.Add([this, prefix] { seen.push_back(prefix + "postShow"); });
    p->preHide.Add([this, prefix] { seen.push_back(prefix + "preHide"); });
    p->postHide.Add([this, prefix] { seen.push_back(prefix + "postHide"); });
  }

  // Steps n frames of a quarter second unless a test needs finer ones.
  static void Frames(int n, float dt = 0.25f) { Player::StepFrames(n, dt); }

  GameObject* canvasGo = nullptr;
  std::vector<std::string> seen;
};

using Seq = std::vector<std::string>;

}  // namespace uiapp
