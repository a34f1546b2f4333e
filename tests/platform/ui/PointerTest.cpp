/*
 * Drives the UI with fed mouse, key and text input and checks what the widgets make of it. Input
 * calls only queue up state; Player::Step runs the frame in which the event system handles it, so
 * a test must step before it looks at results. The Pointer fixture supplies a button in the middle
 * of the canvas, a click counter and helpers that the tests combine into taps, drags and overlays.
 * Pointer positions are in screen pixels, while rectangles are set up in canvas units of two
 * pixels each.
 */
#include "UiFixture.h"

#include "platform/input/Input.h"
#include "platform/ui/Dump.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

// Adds a 200 x 100 button at the canvas centre to the UI fixture. On screen it covers x from 340
// to 740 and y from 860 to 1060.
class Pointer : public UiTest {
 protected:
  void SetUp() override {
    // This override replaces the base version, so the base set-up has to be called here, before
    // anything is attached to canvasGo.
    UiTest::SetUp();
    button = MakeButton("button", canvasGo, {0.5f, 0.5f}, {200, 100});
    button->onClick.AddListener([this] { ++clicks; });
  }
  // Both anchors are the same point, so size is the real size of the button. The Image is what the
  // pointer can hit; the Button then reacts to the hit.
  Button* MakeButton(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size) {
    auto* rt = Rect(name, parent, anchor, anchor, {}, size);
    rt->gameObject()->AddComponent<Image>();
    return rt->gameObject()->AddComponent<Button>();
  }
  // Screen point of the canvas centre (the canvas is scaled by 2).
  static Vector2 Centre() { return {540, 960}; }
  // Press and release are both fed before the single step, so the whole tap must be recognised
  // within one frame.
  void Tap(Vector2 p) {
    Input::FeedMousePosition(p);
    Input::FeedMouseButton(0, true);
    Input::FeedMouseButton(0, false);
    Player::Step();
  }
  // A full-screen overlay with a group and a raycast-target image.
  CanvasGroup* Overlay() {
    // Created after the button under the same parent, so it lies on top of it and meets the
    // pointer first.
    auto* rt = Rect("overlay", canvasGo, {0, 0}, {1, 1}, {}, {});
    rt->gameObject()->AddComponent<Image>();
    return rt->gameObject()->AddComponent<CanvasGroup>();
  }
  // Some tests destroy this button, after which the pointer must not be used.
  Button* button = nullptr;
  // Raised only by listeners on button. Tests that tap several times either expect the running
  // total or set it back to 0.
  int clicks = 0;
};

TEST_F(Pointer, APressAndReleaseInOneFrameClicks) {
  Tap(Centre());
  EXPECT_EQ(clicks, 1);
  Tap({10, 10});  // beside the button
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, CanvasGroupsDecideWhatThePointerReaches) {
  struct Case {
    const char* name;
    bool blocks;
    bool interactable;
    bool overlayOnTop;  // false: the group sits on the button itself
    int clicks;
  };
  // blocksRaycasts decides whether the pointer can hit the group at all, interactable whether a
  // button that was hit may act. In the third case the tap lands but is refused; in the last it
  // passes through the button, although the button could act.
  const Case cases[] = {
      {"blocking overlay hides the button", true, true, true, 0},
      {"overlay that does not block lets the tap through", false, true, true, 1},
      {"non-interactable group on the button refuses the click", true, false, false, 0},
      {"group that does not block hides the button itself", false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasGroup* g = c.overlayOnTop ? Overlay() : button->gameObject()->AddComponent<CanvasGroup>();
    g->blocksRaycasts = c.blocks;
    g->interactable = c.interactable;
    clicks = 0;
    Tap(Centre());
    EXPECT_EQ(clicks, c.clicks);
    // An overlay goes away with its whole object, but on the button only the group is removed,
    // because the next case still needs the button.
    if (c.overlayOnTop) Object::DestroyImmediate(g->gameObject());
    else Object::DestroyImmediate(g);
  }
}

TEST_F(Pointer, HiddenOrInactiveButtonsAndRemovedListenersGiveNoClick) {
  button->SetInteractable(false);
  Tap(Centre());
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  button->onClick.RemoveAllListeners();
  Tap(Centre());
  EXPECT_EQ(clicks, 0);
  // The listener comes back before the button is hidden; otherwise a count of 0 would say nothing
  // about the inactive state.
  button->onClick.AddListener([this] { ++clicks; });
  button->gameObject()->SetActive(false);
  Tap(Centre());
  EXPECT_EQ(clicks, 0);
}

TEST_F(Pointer, EnterExitDownUpAndClickArriveInOrder) {
  std::vector<std::string> seen;
  auto* trigger = button->gameObject()->AddComponent<EventTrigger>();
  trigger->onPointerEnter.AddListener([&](PointerEventData&) { seen.push_back("enter"); });
  trigger->onPointerExit.AddListener([&](PointerEventData&) { seen.push_back("exit"); });
  trigger->onPointerDown.AddListener([&](PointerEventData&) { seen.push_back("down"); });
  trigger->onPointerUp.AddListener([&](PointerEventData&) { seen.push_back("up"); });
  trigger->onPointerClick.AddListener([&](PointerEventData&) { seen.push_back("click"); });
  // Each stage gets its own frame, so the state between stages can be checked: hovered after the
  // move, selected after the press, no longer hovered once the pointer has left.
  Input::FeedMousePosition(Centre());
  Player::Step();
  EXPECT_EQ(EventSystem::HoveredObject(), button->gameObject());
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  Input::FeedMouseButton(0, true);
  Player::Step();
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), button->gameObject());
  Input::FeedMouseButton(0, false);
  Player::Step();
  Input::FeedMousePosition({5, 5});
  Player::Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(Pointer, DraggingAScrollRectMovesItsContentAndCancelsTheClickBelow) {
  auto* view = Rect("view", canvasGo, {0, 0}, {1, 1}, {}, {});
  view->gameObject()->AddComponent<Image>();
  view->gameObject()->AddComponent<RectMask2D>();
  // Stretched across the view and hung from its top edge. At 2000 units high in a 960 view it can
  // scroll by 1040.
  auto* content = Rect("content", view->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 2000}, {0.5f, 1});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content.Reset(content);
  scroll->viewport.Reset(view);
  scroll->horizontal = false;
  scroll->inertia = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  auto* item = MakeButton("item", content->gameObject(), {0.5f, 1}, {200, 100});
  item->GetComponent<RectTransform>()->SetAnchoredPosition({0, -500});
  int itemClicks = 0;
  item->onClick.AddListener([&] { ++itemClicks; });
  Object::DestroyImmediate(button->gameObject());
  Player::Step();

  Vector2 at = item->GetComponent<RectTransform>()->screenRect().center();
  Input::FeedMousePosition(at);
  Input::FeedMouseButton(0, true);
  Player::Step();
  for (int i = 1; i <= 5; ++i) {
    Input::FeedMousePosition(at + Vector2{0, 40.0f * static_cast<float>(i)});
    Player::Step();
  }
  EXPECT_TRUE(scroll->dragging());
  Input::FeedMouseButton(0, false);
  Player::Step();
  // The item moved along with the pointer: it rose 160 pixels while the pointer rose 200, so the
  // release, 40 pixels from its centre, is still on the item. Only the drag keeps this from being
  // a click.
  EXPECT_EQ(itemClicks, 0);
  EXPECT_FALSE(scroll->dragging());
  // The drag starts at the first move; the four moves after it carry 160 screen pixels, which are
  // 80 canvas units upwards.
  EXPECT_NEAR(content->anchoredPosition().y, 80, 0.01f);
  // 80 of the 1040 scrollable units leave 1 - 80 / 1040, about 0.92.
  EXPECT_GT(scroll->verticalNormalizedPosition(), 0.9f);  // 1 = top, moving down the list

  // Clamped: it cannot be pulled above its top.
  Input::FeedMouseButton(0, true);
  Player::Step();
  // As before, the first move only starts the drag. The next one pulls 200 pixels, or 100 units,
  // downwards, more than the 80 scrolled so far, so the clamp has to stop the content at 0.
  Input::FeedMousePosition(at - Vector2{0, 600});
  Player::Step();
  Input::FeedMousePosition(at - Vector2{0, 800});
  Player::Step();
  Input::FeedMouseButton(0, false);
  Player::Step();
  EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
}

TEST_F(Pointer, ItemsClippedByAMaskAreNotHit) {
  auto* view = Rect("view", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
  view->gameObject()->AddComponent<RectMask2D>();
  auto* inside = MakeButton("outside", view->gameObject(), {0.5f, 0.5f}, {50, 50});
  inside->GetComponent<RectTransform>()->SetAnchoredPosition({0, 200});  // above the mask
  // The shared button also covers the canvas centre, where the item is moved later.
  Object::DestroyImmediate(button->gameObject());
  int c = 0;
  inside->onClick.AddListener([&] { ++c; });
  // The mask reaches from 430 to 530 in height and the item lies from 655 to 705, so the tap hits
  // the item's rectangle but not its visible part. The second tap repeats this with the item
  // inside the mask.
  Tap(inside->GetComponent<RectTransform>()->screenRect().center());
  EXPECT_EQ(c, 0);
  inside->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  Tap(inside->GetComponent<RectTransform>()->screenRect().center());
  EXPECT_EQ(c, 1);
}

TEST_F(Pointer, TogglesSlidersAndTextFieldsTakeInput) {
  auto* toggle = Rect("toggle", canvasGo, {0, 0}, {0, 0}, {50, 50}, {100, 100});
  toggle->gameObject()->AddComponent<Image>();
  auto* t = toggle->gameObject()->AddComponent<Toggle>();
  std::vector<bool> changes;
  t->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  Tap(toggle->screenRect().center());
  // A new toggle starts switched on, so the first tap reports false.
  EXPECT_EQ(changes, (std::vector<bool>{false}));

  auto* slider = Rect("slider", canvasGo, {0, 1}, {0, 1}, {100, -100}, {200, 40});
  slider->gameObject()->AddComponent<Image>();
  auto* fillArea = Rect("area", slider->gameObject(), {0, 0}, {1, 1}, {}, {});
  auto* fill = Rect("fill", fillArea->gameObject(), {0, 0}, {0, 1}, {}, {});
  auto* s = slider->gameObject()->AddComponent<Slider>();
  s->fillRect.Reset(fill);
  s->SetMaxValue(10);
  engine::Rect r = slider->screenRect();
  // A tap three quarters along the track sets 7.5 on the range up to 10. The fill has no size of
  // its own, so its right anchor alone shows the value.
  Tap({r.x + r.width * 0.75f, r.center().y});
  EXPECT_NEAR(s->value(), 7.5f, 0.01f);
  EXPECT_NEAR(fill->anchorMax().x, 0.75f, 1e-4);

  auto* field = Rect("field", canvasGo, {1, 0}, {1, 0}, {-100, 50}, {200, 60});
  field->gameObject()->AddComponent<Image>();
  auto* label = Rect("label", field->gameObject(), {0, 0}, {1, 1}, {}, {});
  auto* input = field->gameObject()->AddComponent<InputField>();
  input->textComponent.Reset(label->gameObject()->AddComponent<Text>());
  input->characterLimit = 5;
  std::string submitted;
  input->onSubmit.AddListener([&](const std::string& v) { submitted = v; });
  Tap(field->screenRect().center());
  EXPECT_TRUE(input->isFocused());
  Input::FeedText("Žluťoučký");
  Player::Step();
  // The limit counts characters, not bytes: these five characters take seven bytes in UTF-8.
  EXPECT_EQ(input->text(), "Žluťo");
  Input::FeedKey(KeyCode::Backspace, true);
  Player::Step();
  Input::FeedKey(KeyCode::Backspace, false);
  // Backspace is released in the same frame in which Return goes down. Return submits the text,
  // now shorter by one character, and ends the focus.
  Input::FeedKey(KeyCode::Return, true);
  Player::Step();
  EXPECT_EQ(submitted, "Žluť");
  EXPECT_EQ(input->textComponent->text(), "Žluť");
  EXPECT_FALSE(input->isFocused());
}

TEST_F(Pointer, DumpListsNamesRectanglesAlphasAndTexts) {
  auto* g = button->gameObject()->AddComponent<CanvasGroup>();
  g->SetAlpha(0.5f);
  auto* label = Rect("Label", button->gameObject(), {0, 0}, {1, 1}, {}, {});
  label->gameObject()->AddComponent<Text>()->SetText("<b>Vstoupit</b>");
  auto* hidden = Rect("Hidden", canvasGo, {}, {}, {}, {});
  hidden->gameObject()->SetActive(false);
  // Children are indented by two spaces per level, and rectangles are in canvas units. The label
  // has no group of its own, so its 0.5 comes from the button's; its text appears without the
  // markup. An inactive object gets a short line with no components or rectangle.
  std::string dump = DumpTree();
  EXPECT_NE(dump.find("Canvas [Canvas] rect=(0, 0, 540, 960) alpha=1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  button [Image Button CanvasGroup] rect=(170, 430, 200, 100) alpha=0.5\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("    Label [Text] rect=(170, 430, 200, 100) alpha=0.5 text=\"Vstoupit\"\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("  Hidden inactive\n"), std::string::npos) << dump;
}

}  // namespace
}  // namespace uitest
