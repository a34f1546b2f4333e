// Every bundle the generator writes passes the Khronos glTF validator with no error. The validator
// comes from the npm registry into the build folder once; without npm or the registry the test is
// skipped and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/DemoContent.h"
#include "tests/support/NpmTool.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Quoted;
using testsupport::Shell;

TEST(Validator, EveryGeneratedBundlePassesTheKhronosValidator) {
  std::string why;
  const fs::path modules = testsupport::NpmPackage("gltf-validator", "gltf-validator", why);
  if (modules.empty()) GTEST_SKIP() << why << ": the glTF validator was not run";
  std::string out;
  std::string files;
  size_t count = 0;
  for (const fs::path& bundle : testsupport::DemoBundles()) {
    files += " " + Quoted(bundle);
    ++count;
  }
  ASSERT_GT(count, 0u) << "the generator wrote no bundles";
  const fs::path script = fs::path(VELLMORA_SOURCE_DIR) / "tests" / "tools" / "contentgen" / "validate-bundles.js";
  const int code = Shell("NODE_PATH=" + Quoted(modules) + " node " + Quoted(script) + files, out);
  EXPECT_EQ(code, 0) << out;
}

}  // namespace
