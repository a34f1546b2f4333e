/*
 * Checks that a later launch can pass its link to the instance listening for the same data folder,
 * and that the desktop entry for the link scheme is written and removed. A link goes from HandOver
 * to the listener's thread, from there through the main-thread queue to OnActivated, and the
 * fixture's handler collects it in received. Nothing arrives there until the test drains the
 * queue.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/os/DeepLinks.h"
#include "platform/os/LinkChannel.h"

namespace fs = std::filesystem;
using namespace engine::os;

namespace {

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::MainThread::SetCurrentAsMain();
    // Work left in the queue by an earlier test must not be delivered to this fixture's handler.
    engine::MainThread::Discard();
    DeepLinks::Reset();
    dir = fs::temp_directory_path() / ("vellmora_links_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    DeepLinks::OnActivated().Add([this](const std::string& url) { received.push_back(url); });
  }
  void TearDown() override {
    // The handler added in SetUp captures this fixture, so it must not be called once the fixture
    // is gone.
    DeepLinks::Reset();
    if (savedRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    fs::remove_all(dir);
  }
  // Drains the main-thread queue until a link arrives (the listener posts from its thread).
  bool Receive(size_t count) {
    // Waits about two seconds at most. The count is the total since SetUp, so a second link is
    // awaited with 2 and not with 1.
    for (int i = 0; i < 400 && received.size() < count; ++i) {
      engine::MainThread::Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return received.size() >= count;
  }
  fs::path dir;
  std::string savedRuntime;
  std::vector<std::string> received;
};

TEST_F(Links, ALaterLaunchWithTheSameDataFolderHandsItsLinkToTheFirst) {
  EXPECT_FALSE(LinkChannel::HandOver("/data/a", "vellmoraapp://car?id=1")) << "nobody listens yet";
  auto first = LinkChannel::Listen("/data/a");
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(LinkChannel::HandOver("/data/b", "vellmoraapp://car?id=2")) << "another data folder, another window";
  ASSERT_TRUE(LinkChannel::HandOver("/data/a", "vellmoraapp://car?id=3"));
  ASSERT_TRUE(Receive(1));
  EXPECT_EQ(received, (std::vector<std::string>{"vellmoraapp://car?id=3"}));

  // A socket left behind by an instance that ended is replaced, not obeyed.
  first.reset();
  EXPECT_FALSE(LinkChannel::HandOver("/data/a", "x"));
  // An ordinary file at the socket's path plays the leftover; Listen has to clear it away, since a
  // socket cannot be bound to a path that exists.
  std::ofstream(LinkChannel::SocketPath("/data/a")) << "stale";
  auto again = LinkChannel::Listen("/data/a");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(LinkChannel::HandOver("/data/a", "vellmoraapp://car?id=4"));
  ASSERT_TRUE(Receive(2));
  EXPECT_EQ(received.back(), "vellmoraapp://car?id=4");
}

TEST_F(Links, TheSchemeEntryIsWrittenAndRemovedAgain) {
  // Sends the entry to the temporary folder and not to the user's own applications.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  ASSERT_TRUE(RegisterScheme("/opt/vellmora/bin/vellmora"));
  std::ifstream in(dir / "applications" / "vellmora.desktop");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("MimeType=x-scheme-handler/vellmoraapp;"), std::string::npos);
  // The quotes keep a program path with spaces in one piece, and %u is where the desktop puts the
  // link.
  EXPECT_NE(text.find("Exec=\"/opt/vellmora/bin/vellmora\" %u"), std::string::npos);
  EXPECT_FALSE(RegisterScheme("/opt/$(evil)/vellmora")) << "nothing the desktop would expand";
  ASSERT_TRUE(UnregisterScheme());
  EXPECT_FALSE(fs::exists(dir / "applications" / "vellmora.desktop"));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
