#include "platform/os/Pictures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine::os {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted path, absolute or "$HOME/...".
// Empty when the file does not set it, sets it to the home folder itself (the desktop's way of
// saying "none") or sets something else.
std::string FromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line, value;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    static const std::string key = "XDG_PICTURES_DIR=";
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string v = line.substr(start + key.size());
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) {
      if (home.empty()) continue;
      v = home + v.substr(5);
    } else if (v.empty() || v.front() != '/') {
      continue;
    }
    value = v;  // the last setting wins
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  if (!home.empty() &&
      std::filesystem::path(value).lexically_normal() == std::filesystem::path(home).lexically_normal())
    return {};
  return value;
}

}  // namespace

std::string PicturesFolder() {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home.empty() ? std::string() : home + "/.config";
  if (!config.empty()) {
    std::string found = FromUserDirs(std::filesystem::path(config) / "user-dirs.dirs", home);
    if (!found.empty()) return found;
  }
  return home.empty() ? std::string() : home + "/Pictures";
}

std::string AppPicturesFolder() {
  const std::string folder = PicturesFolder();
  return folder.empty() ? folder : folder + "/Vellmora";
}

}  // namespace engine::os
