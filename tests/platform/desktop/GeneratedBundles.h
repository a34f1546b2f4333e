#pragma once
// Bundles written by vellmora-contentgen, generated once per build of the generator into the
// build folder and shared by every test process (a lock makes parallel runs wait for the first).
#include <filesystem>
#include <string>

namespace engine::desktop::rendertest {

// The generated bundle with that file name ("car_skoda_octavia.glb"); empty when the generator
// failed or wrote no such bundle.
std::filesystem::path GeneratedBundle(const std::string& fileName);

}  // namespace engine::desktop::rendertest
