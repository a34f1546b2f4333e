#pragma once
// Writing content files: a file is written next to its place and moved there once complete, so an
// interrupted run never leaves a half-written file where a good one stood.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace contentgen {

// Throws std::runtime_error with the path and the system's reason when the file cannot be written.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
void WriteFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace contentgen
