#pragma once
// The interface scene "Main - UI": its builder (the values a scene editor would set) and the text
// dump of what the interface shows.
#include <string>

#include "platform/core/Scene.h"

namespace ui {

inline constexpr const char* kMainUISceneName = "Main - UI";

// Builds the localisation manager and the overlay canvas: the start screen, the update page, the
// loading screens per showroom type with their indicators, the two stoppers and the UI manager that
// holds them.
void BuildMainUIScene(engine::Scene& scene);

// The interface tree as text (names, rectangles, opacities, texts).
std::string DumpUI();

}  // namespace ui
