// The wait between frames: a posted result, or a frame asked for, ends it early; nothing else
// does, and a stream of posts cannot make frames run unpaced.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/FrameWait.h"
#include "platform/core/MainThread.h"

using namespace engine;
using Clock = FrameWait::Clock;
using std::chrono::milliseconds;

namespace {

class FrameWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::SetCurrentAsMain();
    MainThread::Discard();
    Settle();
  }
  void TearDown() override { MainThread::Discard(); }
  // Forgets a frame request left over from an earlier test.
  static void Settle() { MainThread::WaitForPost(Clock::now()); }
};

TEST_F(FrameWaits, APostEndsTheWaitUntilItIsDrained) {
  FrameWait wait;
  // Nothing posted: the frame comes on its tick.
  auto start = Clock::now();
  EXPECT_FALSE(wait.Until(start + milliseconds(40)));
  EXPECT_GE(Clock::now() - start, milliseconds(40));

  // A step the main thread handed to the next frame: that frame comes at once.
  MainThread::Post([] {});
  start = Clock::now();
  EXPECT_TRUE(wait.Until(start + std::chrono::seconds(5)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(MainThread::Drain(), 1u);

  // A worker's result: the wait ends long before the frame is due.
  start = Clock::now();
  std::thread worker([] {
    std::this_thread::sleep_for(milliseconds(10));
    MainThread::Post([] {});
  });
  EXPECT_TRUE(wait.Until(start + std::chrono::seconds(5)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  worker.join();
  EXPECT_EQ(MainThread::Drain(), 1u);

  // Once the queue is drained, the taken-up post no longer wakes anyone.
  start = Clock::now();
  EXPECT_FALSE(wait.Until(start + milliseconds(30)));
  EXPECT_GE(Clock::now() - start, milliseconds(30));
}

TEST_F(FrameWaits, ARequestedFrameEndsTheWaitOnce) {
  FrameWait wait;
  MainThread::RequestFrame();
  auto start = Clock::now();
  EXPECT_TRUE(wait.Until(start + std::chrono::seconds(5)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  start = Clock::now();
  EXPECT_FALSE(wait.Until(start + milliseconds(30)));
  EXPECT_GE(Clock::now() - start, milliseconds(30));
}

TEST_F(FrameWaits, OnlyAFewEarlyFramesComeBeforeTheFrameThatIsDue) {
  FrameWait wait;
  const auto due = Clock::now() + milliseconds(200);
  for (int i = 0; i < FrameWait::kEarlyFramesPerPeriod; ++i) {
    MainThread::RequestFrame();
    EXPECT_TRUE(wait.Until(due)) << "early frame " << i;
  }
  // More requests (a download delivered piece by piece): the frame waits for its tick.
  MainThread::RequestFrame();
  EXPECT_FALSE(wait.Until(due));
  EXPECT_GE(Clock::now(), due);
  // The next period has its own allowance.
  EXPECT_TRUE(wait.Until(due + milliseconds(200)));
}

}  // namespace
