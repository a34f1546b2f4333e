// Entering the first showroom from the start screen, the promise of a showroom, the floors of every
// entered showroom and the F1 and F2 shortcuts, against the demo content.
#include "tests/showroom/ShowroomFixture.h"

#include "interaction/Interactable.h"
#include "platform/input/Input.h"
#include "ui/UIManager.h"

namespace showroomtest {
namespace {

using Kit::Interactions::Floor;

// Adds access to the platform manager and simulated keys to the showroom fixture, whose app has a
// session before a test begins; one test gives that session up on purpose.
class ShowroomEntry : public ShowroomFixture {
 public:
  static Platform::PlatformManager* Platform() {
    return Base::InstanceManifest::GetInstance<Platform::PlatformManager>();
  }
  // Both conditions are needed: "not loading" alone could already hold before the entry has begun.
  static bool EntryEnds() {
    return StepUntil([] { return Loader()->IsInShowroom() && !Loader()->IsLoading(); }, 15);
  }
  // Only feeds the key-down event. A frame has to be stepped before the shortcut can react, and
  // the key needs its own Release.
  static void Press(engine::KeyCode key) { engine::Input::FeedKey(key, true); }
  static void Release(engine::KeyCode key) { engine::Input::FeedKey(key, false); }
};

TEST_F(ShowroomEntry, TheStartControlEntersTheConfiguredShowroomOnceAndThenRefuses) {
  auto* ui = Base::InstanceManifest::GetInstance<UIManager>();
  auto* control = ui->StartScreen->gameObject()->GetComponentInChildren<engine::ui::Button>();
  ASSERT_NE(control, nullptr);
  control->onClick.Invoke();
  ASSERT_TRUE(EntryEnds());
  EXPECT_EQ(Loader()->ShowroomID(), Client::ConfigManager::Current->ShowroomID);
  EXPECT_FLOAT_EQ(ui->StartScreen->canvasGroup->alpha(), 0);  // hidden once the showroom stands
  // Opened after the first entry, so the line found below can only come from the second click.
  engine::LogCapture cap;
  control->onClick.Invoke();
  EXPECT_TRUE(cap.Has("Some showroom is already loaded"));
  EXPECT_FALSE(Loader()->IsLoading());
}

TEST_F(ShowroomEntry, APromisedShowroomIsEnteredInsteadOfTheDefaultAndForgotten) {
  Platform()->PromisedShowroomID = "showroom_city";
  Platform()->TryEnterShowroom();
  // Checked before the entry has ended: the promise is used up by the call itself, so a later
  // entry does not repeat it.
  EXPECT_EQ(Platform()->PromisedShowroomID, "");
  ASSERT_TRUE(EntryEnds());
  EXPECT_EQ(Loader()->ShowroomID(), "showroom_city");
}

TEST_F(ShowroomEntry, TheFloorAndItsDirectChildrenAreMarkedAtEveryEntry) {
  // Node 0 is the floor, with nodes 1 to 3 as direct children; node 4 hangs below "a". Four
  // objects are to be marked, and "grandchild" is not.
  WriteBundle(
      "env_floor",
      Glb(R"({"asset": {"version": "2.0", "extras": {"bundle": {"kind": "scene", "name": "env_floor", "version": 1}}},
    "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "FLOOR_0", "children": [1, 2, 3], "extras": {"components": [{"type": "ObjectReference", "Type": 2, "ID": "FLOOR_0"}]}},
              {"name": "a", "children": [4]}, {"name": "b"}, {"name": "c"}, {"name": "grandchild"}]})"));
  // An environment with no floor reference at all, for the second entry.
  WriteBundle(
      "env_bare",
      Glb(R"({"asset": {"version": "2.0", "extras": {"bundle": {"kind": "scene", "name": "env_bare", "version": 1}}},
    "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "ground"}]})"));
  WriteShowroom("t_floor", Manifest("env_floor"));
  WriteShowroom("t_bare", Manifest("env_bare"));
  ASSERT_TRUE(EnterAndWait("t_floor"));
  std::set<std::string> marked;
  for (Floor* f : engine::SceneManager::FindObjectsOfType<Floor>(true)) marked.insert(f->gameObject()->name);
  EXPECT_EQ(marked, (std::set<std::string>{"FLOOR_0", "a", "b", "c"}));
  // The set above hides duplicates. A count of four proves that no object carries a second Floor.
  EXPECT_EQ(engine::SceneManager::FindObjectsOfType<Floor>(true).size(), 4u);

  engine::LogCapture cap;
  ASSERT_TRUE(EnterAndWait("t_bare"));
  StepFor(0.1);
  // The first showroom's marks are gone with its objects, and having no floor to mark is not an
  // error.
  EXPECT_TRUE(engine::SceneManager::FindObjectsOfType<Floor>(true).empty());
  for (const auto& line : cap.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// Both keys go down before a single step, so one frame sees two requests. The later one wins: a
// single environment stands and OnMapEnter has run once, not twice.
TEST_F(ShowroomEntry, TheShortcutsEnterTheirShowroomsAndBothInOneFrameEndInTheSecond) {
  Platform()->F1ShowroomID = "showroom_main";
  Platform()->F2ShowroomID = "showroom_city";
  auto entered = CountStage(Client::Stage::OnMapEnter);
  Press(engine::KeyCode::F1);
  Press(engine::KeyCode::F2);
  engine::Player::Step(0.01f);
  Release(engine::KeyCode::F1);
  Release(engine::KeyCode::F2);
  ASSERT_TRUE(EntryEnds());
  // Time for a leftover first entry to show itself as a second environment or another stage run.
  StepFor(0.2);
  EXPECT_EQ(Loader()->ShowroomID(), "showroom_city");
  EXPECT_EQ(Environments().size(), 1u);
  EXPECT_EQ(*entered, 1);
}

TEST_F(ShowroomEntry, TheShortcutsWaitForTheSession) {
  // Gives up the fixture's session and starts the main scene again. After one step the session is
  // still outstanding, which is the state this test needs.
  Forget();
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName));
  engine::Player::Step(0.01f);
  ASSERT_FALSE(Platform::PlatformManager::IsAuthorized());
  engine::LogCapture cap;
  Press(engine::KeyCode::F1);
  engine::Player::Step(0.01f);
  Release(engine::KeyCode::F1);
  engine::Player::Step(0.01f);
  EXPECT_TRUE(cap.Has(engine::LogLevel::Warning, "[Kyvo] [PlatformManager] F1 ignored: no session yet"));
  // The early key press is dropped with a warning, not kept for later.
  EXPECT_FALSE(Loader()->IsInShowroom());
  // Once authorised, the start control still enters the default showroom.
  ASSERT_TRUE(StepUntil([] { return Platform::PlatformManager::IsAuthorized(); }));
  Platform()->TryEnterShowroom();
  ASSERT_TRUE(EntryEnds());
  EXPECT_EQ(Loader()->ShowroomID(), Client::ConfigManager::Current->ShowroomID);
}

}  // namespace
}  // namespace showroomtest
