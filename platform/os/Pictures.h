#pragma once
// Where the desktop keeps the user's pictures: XDG_PICTURES_DIR of the user's user-dirs.dirs
// ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. Screenshots are saved into its "Vellmora"
// folder.
#include <string>

namespace engine::os {

// The pictures folder; empty when neither it nor the home folder can be told.
std::string PicturesFolder();
// PicturesFolder() + "/Vellmora" (not created here).
std::string AppPicturesFolder();

}  // namespace engine::os
