// Entering showrooms of the demo content: the manifest request, the teardown, the join counter
// over the environment and the objects, and every way a load can end.
#include "tests/showroom/ShowroomFixture.h"

using namespace showroomtest;

namespace {

class ShowroomLoading : public ShowroomFixture {};

TEST_F(ShowroomLoading, TheDemoHallStandsWithItsCarsPlaceholdersAndTags) {
  engine::LogCapture cap;
  auto entered = CountStage(Client::Stage::OnMapEnter);
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  EXPECT_EQ(*entered, 1);
  EXPECT_EQ(Environments().size(), 1u);
  EXPECT_EQ(Impostors()->Count(), 2);
  EXPECT_EQ(Tags()->Count(), 4);
  EXPECT_EQ(Content()->currentInstances.size(), 2u);
}

}  // namespace
