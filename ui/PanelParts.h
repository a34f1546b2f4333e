#pragma once
// Pieces the panel builders share: a text placed between anchors, a filled button with a caption,
// and a pane between two heights of its parent.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class UI_CustomImage;
namespace Kit::UI {
class Navbar;
}

namespace ui::parts {

// A text between the anchors (fractions of the parent), taking no touches.
engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, int size,
                        engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft,
                        engine::ui::FontStyle style = engine::ui::FontStyle::Normal);
// A button filled with the colour between the anchors, its caption centred.
engine::ui::Button* CaptionButton(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                  engine::Vector2 anchorMax, const std::string& caption, engine::Color color,
                                  int size = 34);
// A navigation bar as wide and high as the parent, pivot at its left edge, hidden at start: it
// slides sideways by its own width and fades; its tabs go under it.
Kit::UI::Navbar* SlidingNavbar(engine::GameObject* parent, const std::string& name);
// A rectangle between the anchors.
engine::ui::RectTransform* Pane(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                engine::Vector2 anchorMax);

// A text showing the translation of `key`, between the anchors.
engine::ui::Text* Localized(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax, const std::string& key, int size,
                            engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft);
// A button whose caption is the translation of `key`.
engine::ui::Button* LocalizedButton(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                                    engine::Vector2 anchorMax, const std::string& key, engine::Color color,
                                    int size = 34);
// A picture widget of a backend media file over a grey loading plate, between the anchors.
UI_CustomImage* Picture(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax);

}  // namespace ui::parts
