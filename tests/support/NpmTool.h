#pragma once
// Command-line tools from the npm registry that tests run (the Khronos glTF validator,
// glTF-Transform): each installed once into its own folder under the build folder's test-data,
// aside and then renamed into place, so an install that stops half-way leaves nothing behind.
// Without npm, node or the registry a test skips and says why.
#include <filesystem>
#include <string>

namespace testsupport {

// Runs the command through the shell without the sanitizer run's preloaded runtime (npm and node
// are not ours); its exit status, with stdout and stderr together in `output`.
int Shell(const std::string& command, std::string& output);
std::string Quoted(const std::filesystem::path& path);

// The node_modules folder holding `package` (an npm name, optionally with a version) under
// test-data/<folder>, installed on first use; empty, with the reason in `why`, when it cannot be.
std::filesystem::path NpmPackage(const std::string& folder, const std::string& package, std::string& why);

}  // namespace testsupport
