#pragma once
// The demo content that vellmora-contentgen writes (showrooms, cars, curtains, documents, media),
// generated once per build of the generator into the build folder and shared by every test and
// benchmark process: a lock makes parallel runs wait for the first, which writes the folder aside
// and renames it into place, so a run that stops half-way leaves no half folder behind.
// VELLMORA_TEST_CONTENT names a content folder made elsewhere to use instead.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

constexpr int kDemoSeed = 7;

// The shared folder (generated with --seed 7). Throws std::runtime_error when the generator fails.
const std::filesystem::path& DemoContent();
// Every .glb below the folder, sorted by path.
std::vector<std::filesystem::path> DemoBundles();
// The bundle file with that name ("car_skoda_octavia.glb"); empty when the generator wrote none.
std::filesystem::path DemoBundle(const std::string& fileName);

// Runs vellmora-contentgen with the arguments (quoted as a shell would need them); its exit status.
int RunContentgen(const std::string& args);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace testsupport
