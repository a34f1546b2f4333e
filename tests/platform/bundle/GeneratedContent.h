#pragma once
// The demo content written by vellmora-contentgen, generated once per build of the generator and
// shared by every test process (a lock file makes parallel runs wait for the first).
#include <filesystem>
#include <string>
#include <vector>

namespace bundletest {

const std::filesystem::path& ContentFolder();
// Every .glb below the content folder, sorted by path.
std::vector<std::filesystem::path> AllBundles();
// The bundle file with that name (for example "car_bmw_x5.glb"); empty when absent.
std::filesystem::path BundleNamed(const std::string& fileName);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace bundletest
