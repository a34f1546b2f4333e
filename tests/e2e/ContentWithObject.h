#pragma once
// The demo content with one showroom's manifest given an extra object: the other files are links
// into the shared demo folder, the manifests are copies.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/DemoContent.h"

namespace e2e {

inline std::filesystem::path ContentWithObject(const std::filesystem::path& root, const std::string& showroomFile,
                                               const nlohmann::ordered_json& object) {
  namespace fs = std::filesystem;
  const fs::path demo = testsupport::DemoContent();
  const fs::path content = root / "content";
  fs::create_directories(content);
  for (const auto& e : fs::directory_iterator(demo)) fs::create_symlink(e.path(), content / e.path().filename());
  fs::remove(content / "showrooms");
  fs::create_directories(content / "showrooms");
  for (const auto& e : fs::directory_iterator(demo / "showrooms"))
    fs::copy_file(e.path(), content / "showrooms" / e.path().filename());
  std::ifstream in(content / "showrooms" / showroomFile);
  auto manifest = nlohmann::ordered_json::parse(in);
  manifest["Objects"].push_back(object);
  std::ofstream(content / "showrooms" / showroomFile) << manifest.dump(2);
  return content;
}

// An object of a kind that no handler builds.
inline nlohmann::ordered_json StrangeObject() { return {{"ID", "sculpture"}, {"Metadata", {{"ObjectType", 0}}}}; }

}  // namespace e2e
