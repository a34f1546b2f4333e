#pragma once
// The pieces the configurator interface's builders put together: labels, text buttons, sliders that
// snap to steps, and vertical page selectors with arrows.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/StickySlider.h"

namespace ui::asp {

inline const engine::Color kPanel{0.07f, 0.08f, 0.10f, 0.86f};
inline const engine::Color kAccent{0.85f, 0.62f, 0.24f, 1};
inline const engine::Color kButton{0.18f, 0.19f, 0.23f, 0.95f};

// A text filling the anchors' span.
engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, int size, const std::string& text,
                        engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft);
// A plate with a centred label that runs `onClick`.
engine::ui::Button* TextButton(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                               engine::Vector2 anchorMax, const std::string& text, std::function<void()> onClick,
                               engine::Color plate = kButton);
// A left-to-right slider from 0 to 1 with a track, a fill and a handle.
engine::ui::Slider* TrackSlider(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                engine::Vector2 anchorMax, engine::Color fill = kAccent,
                                engine::Color track = {1, 1, 1, 0.12f});
// The same slider snapping to `values` evenly spaced values.
Kit::UI::StickySlider* SteppedSlider(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                     engine::Vector2 anchorMax, int values);
// Pages stacked from top to bottom in a viewport, one shown at a time, with arrows that move to the
// page above or below as a swipe would.
Kit::UI::BetterSnappingScrollVertical* PageSelector(engine::GameObject* parent, const std::string& name,
                                                    engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                                    const std::vector<std::string>& pages, float pageHeight);

}  // namespace ui::asp
