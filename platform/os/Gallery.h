#pragma once
// The desktop's stand-ins for the phone's gallery and share sheet. Saving writes a picture into an
// album folder of the user's pictures folder; sharing writes it where the desktop can pick it up,
// opens it with the desktop's viewer and, where a clipboard exists, puts it there. Files are
// written beside their place under a hidden temporary name and renamed, so a reader never sees a
// half-written picture. Main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::os {

// Saves the bytes as PicturesFolder()/album/fileName (the folder is made when missing). The path
// written, or empty with a logged reason (no pictures folder, a name that is not a plain file
// name, a failed write).
std::string SaveToGallery(const std::vector<uint8_t>& bytes, const std::string& album, const std::string& fileName);

// The folder shared pictures are written to: $XDG_RUNTIME_DIR/vellmora-share, else a folder of the
// user's own in the temporary folder.
std::string ShareFolder();
// Writes the bytes as ShareFolder()/fileName and hands the file to the desktop. The path written,
// or empty with a logged reason.
std::string SharePicture(const std::vector<uint8_t>& bytes, const std::string& fileName);

// Writes the bytes into folder/fileName through a temporary file in the same folder and a rename.
// False with a logged reason; the folder is made when missing.
bool WriteFileAtomically(const std::string& folder, const std::string& fileName, const std::vector<uint8_t>& bytes);

}  // namespace engine::os
