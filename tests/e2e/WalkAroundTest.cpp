// Looking round the demo hall with taps, drags and pinches: a tap on the sky with nothing selected
// does nothing; a placeholder whose car fails to download stays and a later tap on a placeholder
// still selects (half a second after its car arrived, its tag hidden); the sky deselects and brings
// the tags back; the floor moves the pivot; a drag turns the camera and a pinch brings it closer.
#include <cmath>
#include <string>

#include "tests/e2e/HallRun.h"

namespace {

using e2e::CameraPose;
using e2e::LineOf;

float Heading(const CameraPose& p) { return std::atan2(p.fx, p.fz); }

class WalkAround : public e2e::HallRun {};

TEST_F(WalkAround, TapsDragsAndPinchesInTheHall) {
  // The BMW behind the first row fails its three attempts, then would arrive.
  ASSERT_TRUE(StartServer({"/api/assets/fetch name=car_bmw_x5 status=500 times=3"}));
  auto app = Run(e2e::Enter() +
                     "wait log OnMapEnter with\n"
                     "wait 1\n"
                     "log sky with nothing selected\n"
                     "tap 540 1850\n"
                     "wait 0.5\n"
                     "tap object Impostor_car_bmw_x5\n"
                     "wait log FAIL\n"
                     "wait 2.5\n"
                     // The BMW is now hidden behind the car in front: the camera turns to the Golf.
                     "drag 300 900 700 900 0.5\n"
                     "wait 2\n"
                     "tap object Impostor_car_vw_golf\n"
                     "wait log <b>SELECT</b>\n"
                     "wait 1.5\n"
                     "log sky tap\n"
                     "tap 540 1850\n"
                     "wait 2\n"
                     "camera\n"
                     "log floor tap\n"
                     "tap object FLOOR_0\n"
                     "wait 2\n"
                     "camera\n"
                     "drag 300 900 700 900 0.5\n"
                     "wait 1.5\n"
                     "camera\n"
                     "pinch 540 960 1.8 0.5\n"
                     "wait 1.5\n"
                     "camera\n"
                     "log script done\n"
                     "quit\n",
                 {"--frame-time", "16.667", "--dump-ui"}, true);
  ASSERT_TRUE(app->ReadUntil("script done", 60));
  ASSERT_TRUE(app->ReadUntil("run ended", 10));
  std::string golfTag;
  const bool tagListed = app->ReadUntil("text=\"Volkswagen Golf\"", 10, &golfTag);
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();
  for (const auto& l : lines) EXPECT_EQ(l.find(" nan"), std::string::npos) << l;

  // Nothing selected: the sky tap changes nothing.
  const size_t sky0 = LineOf(lines, "sky with nothing selected"), bmw = LineOf(lines, "tap Impostor_car_bmw_x5");
  ASSERT_LT(bmw, lines.size()) << "the placeholder behind the first row was in view";
  for (size_t i = sky0; i < bmw; ++i) EXPECT_EQ(lines[i].find("FocusCamera"), std::string::npos) << lines[i];
  // The failed download: logged, the placeholder stays and stops being the selection.
  const size_t fail = LineOf(lines, "FAIL", bmw);
  ASSERT_LT(fail, lines.size());
  EXPECT_LT(LineOf(lines, "[CAM] De FocusCamera", fail), LineOf(lines, "tap Impostor_car_vw_golf", fail));
  // A later tap selects, half a second after its car arrived, and its tag is hidden.
  const size_t golf = LineOf(lines, "tap Impostor_car_vw_golf", fail);
  ASSERT_LT(golf, lines.size()) << "the Golf came into view";
  const size_t spawned = LineOf(lines, "car_vw_golf... SPAWNED!", golf);
  const size_t selected = LineOf(lines, "<b>SELECT</b>: car_vw_golf", golf);
  ASSERT_LT(selected, lines.size());
  ASSERT_LT(spawned, selected);
  const double wait = e2e::TimeOf(lines[selected]) - e2e::TimeOf(lines[spawned]);
  EXPECT_GT(wait, 0.45);
  EXPECT_LT(wait, 0.9);
  EXPECT_LT(LineOf(lines, "[Kyvo] [NameTagManager] tag of car_vw_golf hidden", selected), LineOf(lines, "sky tap"));
  // The sky deselects: the camera leaves the car and every tag comes back.
  const size_t sky = LineOf(lines, "sky tap");
  const size_t floor = LineOf(lines, "floor tap");
  EXPECT_LT(LineOf(lines, "[CAM] De FocusCamera", sky), floor);
  EXPECT_LT(LineOf(lines, "[Kyvo] [NameTagManager] tags shown", sky), floor);
  EXPECT_TRUE(tagListed && golfTag.find("alpha=0 ") == std::string::npos) << golfTag;
  // The floor moves the pivot; a drag turns the camera; spreading fingers bring it closer.
  EXPECT_LT(LineOf(lines, "[CAM] MoveCamera to", floor), lines.size());
  const auto poses = e2e::CameraPoses(lines);
  ASSERT_EQ(poses.size(), 4u);
  const CameraPose &beforeFloor = poses[0], afterFloor = poses[1], afterDrag = poses[2], afterPinch = poses[3];
  const float moved = std::hypot(afterFloor.x - beforeFloor.x, afterFloor.z - beforeFloor.z);
  EXPECT_GT(moved, 1.0f) << "the camera followed the tapped floor";
  const float turn = std::remainder(Heading(afterDrag) - Heading(afterFloor), 2 * 3.14159265f);
  EXPECT_GT(std::fabs(turn), 0.5f) << "the drag turned the camera by " << turn;
  const float closer = (afterPinch.x - afterDrag.x) * afterDrag.fx + (afterPinch.y - afterDrag.y) * afterDrag.fy +
                       (afterPinch.z - afterDrag.z) * afterDrag.fz;
  EXPECT_GT(closer, 0.3f) << "the pinch brought the camera closer along its view";
}

}  // namespace
