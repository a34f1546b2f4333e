#pragma once
// Writes the complete demo content folder that the development server serves.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/contentgen/Manifests.h"

namespace contentgen {

struct Options {
  std::filesystem::path outDir;
  uint64_t seed = 1;
  int stockCars = 60;                          // cars in the stock document
  std::string typeModule = "Vellmora.Client";  // module name in "$type" values, shared with the backend
  RemoteConfig remoteConfig;
  std::vector<std::string> passcodes = {"1234"};
  int threads = 0;  // 0: one per hardware thread
};

struct Summary {
  int bundles = 0;
  int mediaFiles = 0;
  int showrooms = 0;
  int stockCars = 0;
};

// Throws std::runtime_error when a file cannot be written; every file that was written is complete.
Summary Generate(const Options& options);

}  // namespace contentgen
