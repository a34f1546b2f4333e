#pragma once
// A readable listing of what the interface shows: every root canvas and the objects under it, one
// line each, indented by depth, with the rectangle in canvas units, the effective opacity and the
// text of text elements. Inactive objects are listed as such, without their children.
//
//   Main - UI [Canvas] rect=(0, 0, 1080, 1920) alpha=1
//     Stopper [CanvasGroup Image] rect=(0, 0, 1080, 1920) alpha=0
//       Label [Text] rect=(40, 900, 1000, 120) alpha=0 text="Loading"
#include <string>

namespace engine::ui {

std::string DumpTree();

}  // namespace engine::ui
