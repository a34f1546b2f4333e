#pragma once
// The VIP room's showcase clip: a short looping MPEG-4 video drawn procedurally.
#include <filesystem>

namespace contentgen {

// Writes the clip to `path` (next to it first, then moved into place). The same arguments give the
// same bytes. Throws std::runtime_error when the clip cannot be encoded or written.
void WriteShowcaseVideo(const std::filesystem::path& path, int width = 640, int height = 360, int fps = 24,
                        int seconds = 4);

}  // namespace contentgen
