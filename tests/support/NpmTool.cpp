/*
 * Installs npm packages for tests on first use and runs shell commands for them. NpmPackage()
 * returns an existing install at once; otherwise it checks for the tools, installs into a folder
 * named by process id and renames that into place, with Shell() and Quoted() building the
 * commands.
 */
#include "tests/support/NpmTool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

namespace fs = std::filesystem;

int Shell(const std::string& command, std::string& output) {
  output.clear();
  // The inner sh takes the command as one quoted word, so the cleaned environment and 2>&1 cover a
  // whole "a && b" list.
  FILE* pipe = popen(("env -u LD_PRELOAD sh -c " + Quoted(command) + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

fs::path NpmPackage(const std::string& folder, const std::string& package, std::string& why) {
  const fs::path home = fs::path(VELLMORA_BINARY_DIR) / "test-data" / folder;
  const fs::path modules = home / "node_modules";
  // The package name is not compared here, so different packages or versions need different
  // folders.
  if (fs::exists(modules)) return modules;
  std::string out;
  if (Shell("command -v npm && command -v node", out) != 0) {
    why = "npm or node is not installed";
    return {};
  }
  const fs::path aside = home.string() + ".installing-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove_all(aside, ec);
  fs::create_directories(aside, ec);
  if (Shell("cd " + Quoted(aside) + " && timeout 180 npm install --no-audit --no-fund --silent " + Quoted(package),
            out) != 0 ||
      !fs::exists(aside / "node_modules")) {
    fs::remove_all(aside, ec);
    why = "the npm registry could not be reached for " + package + "\n" + out;
    return {};
  }
  fs::create_directories(home.parent_path(), ec);
  fs::rename(aside, home, ec);
  // Another run may have put its copy in place first: either serves.
  if (ec) fs::remove_all(aside, ec);
  if (!fs::exists(modules)) {
    why = "the installed " + package + " could not be put in place";
    return {};
  }
  return modules;
}

}  // namespace testsupport
