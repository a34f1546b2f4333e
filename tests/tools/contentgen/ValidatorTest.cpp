// Every bundle the generator writes passes the Khronos glTF validator with no error. The validator
// comes from the npm registry into the build folder once; without npm or the registry the test is
// skipped and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/DemoContent.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Validator, EveryGeneratedBundlePassesTheKhronosValidator) {
  // npm and node are not ours: the sanitizer run's preloaded runtime would report their memory.
  unsetenv("LD_PRELOAD");
  const fs::path tools = fs::path(VELLMORA_BINARY_DIR) / "test-data" / "gltf-validator";
  const fs::path module = tools / "node_modules" / "gltf-validator";
  std::string out;
  if (!fs::exists(module)) {
    fs::create_directories(tools);
    if (Shell("command -v npm && command -v node", out) != 0)
      GTEST_SKIP() << "npm or node is not installed: the glTF validator was not run";
    if (Shell("cd " + Quoted(tools) + " && timeout 180 npm install --no-audit --no-fund --silent gltf-validator",
              out) != 0 ||
        !fs::exists(module))
      GTEST_SKIP() << "the npm registry could not be reached: the glTF validator was not run\n" << out;
  }
  std::string files;
  size_t count = 0;
  for (const fs::path& bundle : testsupport::DemoBundles()) {
    files += " " + Quoted(bundle);
    ++count;
  }
  ASSERT_GT(count, 0u) << "the generator wrote no bundles";
  const fs::path script = fs::path(VELLMORA_SOURCE_DIR) / "tests" / "tools" / "contentgen" / "validate-bundles.js";
  const int code = Shell("NODE_PATH=" + Quoted(tools / "node_modules") + " node " + Quoted(script) + files, out);
  EXPECT_EQ(code, 0) << out;
}

}  // namespace
