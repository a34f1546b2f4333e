/*
 * Checks that the orbit camera gets its former behaviour back after a detour into the panorama
 * view or a sideways offset. Entering the panorama replaces the orbit's preset and limits; leaving
 * it must bring back those of the selected car, or the showroom's when no live car is selected.
 * The tests change the selection through a reference that the manager reads by callback, and let
 * the scene settle after each step before comparing.
 */
#include "ShowroomFixture.h"

#include "interaction/CameraSet.h"

namespace showroomtest {
namespace {

class CameraOperations : public ShowroomTest {
 protected:
  void SetUp() override {
    ShowroomTest::SetUp();
    cameras = Platform::P::CameraManager();
    // A copy of the default preset under another name, so the tests can tell by name which one is
    // in force while the showroom's own stays untouched.
    auto panorama = std::make_shared<CameraSettings>(*orbit->defaultPreset);
    panorama->name = "360";
    cameras->_360Settings.reset(panorama);
    cameras->_360SelSettings.scrollLimits = {0.1f, 0.2f};
    cameras->_360SelSettings.yLock = {0.5f, 2.6f};
    cameras->_360SelSettings.defaultDistance = 0.1f;
    // The callback reads the reference at each call, so a test changes the selection just by
    // resetting it.
    cameras->CurrentCar = [this] { return current.get(); };
  }
  CameraManager* cameras = nullptr;
  Ref<Selectable> current;  // what the selection state would report
};

TEST_F(CameraOperations, ThePanoramaViewGivesBackTheFeelItTookOver) {
  Tap(ScreenOf(carA));
  Settle();
  current.Reset(carA);
  cameras->Enter360();
  Settle();
  EXPECT_EQ(orbit->currentPreset->name, "360");
  EXPECT_EQ(orbit->targetSettings.scrollLimits, cameras->_360SelSettings.scrollLimits);
  cameras->Exit360();
  Settle();
  EXPECT_EQ(orbit->currentPreset, carA->cameraPreset.shared()) << "the car's feel";
  EXPECT_EQ(orbit->targetSettings.scrollLimits, carA->camSettings.scrollLimits);
  EXPECT_EQ(orbit->targetSettings.yLock, carA->camSettings.yLock);
}

TEST_F(CameraOperations, APanoramaChangeOrALostCarStillEndsInTheShowroomFeel) {
  // Taken before the first entry, as these are the values both exits below must lead back to.
  const auto showroom = orbit->currentPreset;
  const Vector2 showroomLimits = orbit->targetSettings.scrollLimits;
  cameras->Enter360();
  Settle();
  cameras->Enter360();  // another panorama: the saved feel is not overwritten by the panorama's
  Settle();
  const Vector3 pivot = orbit->root->position();
  cameras->Exit360();  // no car selected
  Settle();
  EXPECT_EQ(orbit->currentPreset, showroom);
  EXPECT_EQ(orbit->targetSettings.scrollLimits, showroomLimits);
  EXPECT_EQ(orbit->root->position(), pivot) << "the camera stays where it is";

  // The car the panorama was opened from is gone (a showroom change meanwhile).
  current.Reset(carB);
  cameras->Enter360();
  Settle();
  // The selection is not reset, so the manager leaves the panorama while the reference was last
  // set to a car that is destroyed.
  GameObject::DestroyImmediate(carB->gameObject());
  cameras->Exit360();
  Settle();
  EXPECT_EQ(orbit->currentPreset, showroom);
}

TEST_F(CameraOperations, TheSideOffsetComesAndGoes) {
  cameras->offset = {0.8f, 0, 0};
  cameras->SetOffset(true);
  Settle();
  // The comparison is exact, so after settling the camera must sit on the offset itself and not
  // merely near it.
  EXPECT_EQ(orbit->cam->localPosition(), cameras->offset);
  cameras->SetOffset(false);
  Settle();
  EXPECT_EQ(orbit->cam->localPosition(), Vector3::zero());
}

}  // namespace
}  // namespace showroomtest
