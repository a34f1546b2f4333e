// Deployment settings: values of the wrong kind or out of range are refused by name and the
// defaults stay; good values are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "startup/Deployment.h"

namespace {

namespace fs = std::filesystem;
using Client::Deployment;

// The settings are static and outlive a test, so they are reset both before and after each one.
// The process id in the file name keeps parallel runs from sharing a file.
class DeploymentSettings : public testing::Test {
 public:
  void SetUp() override { Restore(); }
  void TearDown() override {
    Restore();
    std::error_code ec;
    fs::remove(file, ec);
  }
  bool Load(const std::string& json) {
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before Load opens the file. Opening it truncates, so each case replaces the last.
    std::ofstream(file) << json;
    return Deployment::Load(file.string());
  }
  static void Restore() {
    Deployment::QueueSolveSpeed = Deployment::kDefaultQueueSolveSpeed;
    Deployment::MaxConcurrentEvents = 5;
    Deployment::ProductWebsite = "https://www.vellmora.example/";
  }
  fs::path file = fs::temp_directory_path() / ("vellmora-settings-" + std::to_string(::getpid()) + ".json");
};

TEST_F(DeploymentSettings, BadValuesAreRefusedByNameAndTheDefaultsStay) {
  struct Case {
    const char* json;
    const char* key;
  };
  // 1e308 parses as a finite double but exceeds the largest float, about 3.4e38. 2.5 isn't a whole
  // number, and 0 is refused for maxConcurrentEvents though queueSolveSpeed accepts it.
  const Case cases[] = {
      {R"({"queueSolveSpeed": "fast"})", "queueSolveSpeed"},
      {R"({"queueSolveSpeed": 1e308})", "queueSolveSpeed"},
      {R"({"queueSolveSpeed": -0.5})", "queueSolveSpeed"},
      {R"({"queueSolveSpeed": null})", "queueSolveSpeed"},
      {R"({"maxConcurrentEvents": 0})", "maxConcurrentEvents"},
      {R"({"maxConcurrentEvents": -1})", "maxConcurrentEvents"},
      {R"({"maxConcurrentEvents": 2.5})", "maxConcurrentEvents"},
      {R"({"maxConcurrentEvents": 1e308})", "maxConcurrentEvents"},
      {R"({"maxConcurrentEvents": true})", "maxConcurrentEvents"},
      {R"({"productWebsite": 42})", "productWebsite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    engine::LogCapture cap;
    // A refused value costs a warning, not the load: Load still returns true.
    ASSERT_TRUE(Load(c.json));
    EXPECT_EQ(Deployment::QueueSolveSpeed, Deployment::kDefaultQueueSolveSpeed);
    EXPECT_EQ(Deployment::MaxConcurrentEvents, 5.0f);
    EXPECT_EQ(Deployment::ProductWebsite, "https://www.vellmora.example/");
    // Exactly one line: the keys left out of the file must stay silent.
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(cap.Lines()[0].text.find(std::string("\"") + c.key + "\" must be"), std::string::npos)
        << cap.Lines()[0].text;
    EXPECT_NE(cap.Lines()[0].text.find("the default"), std::string::npos);
  }
}

TEST_F(DeploymentSettings, GoodValuesAreTakenWithoutAWord) {
  engine::LogCapture cap;
  ASSERT_TRUE(Load(R"({"queueSolveSpeed": 0, "maxConcurrentEvents": 1000, "productWebsite": "https://x.example/"})"));
  EXPECT_EQ(Deployment::QueueSolveSpeed, 0.0f);
  EXPECT_EQ(Deployment::MaxConcurrentEvents, 1000.0f);
  EXPECT_EQ(Deployment::ProductWebsite, "https://x.example/");
  ASSERT_TRUE(Load(R"({"queueSolveSpeed": 0.25, "maxConcurrentEvents": 1})"));
  EXPECT_EQ(Deployment::QueueSolveSpeed, 0.25f);
  EXPECT_EQ(Deployment::MaxConcurrentEvents, 1.0f);
  // One capture spans both loads, so the second file's missing productWebsite must not warn
  // either.
  EXPECT_TRUE(cap.Lines().empty());
}

}  // namespace
