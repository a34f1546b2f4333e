#pragma once
// Helpers for the code that builds an interface tree (the scene builders): new rectangles under a
// parent and the plain fills that back them. Each returns the new piece so a builder can go on
// setting its values.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace engine::ui {

class Image;
class TranslucentImage;
class RectTransform;

// A new interface object under the parent, with its RectTransform.
RectTransform* Node(const std::string& name, GameObject* parent);
// The same, stretched over the whole of its parent.
RectTransform* Stretched(const std::string& name, GameObject* parent);
// Gives the rectangle a plain image of the colour.
Image* Fill(RectTransform* rt, Color c);
// Gives the rectangle a panel backing of the colour over a blurred copy of the 3D view behind it,
// once the interface hands it the current camera's blur source (without one, the colour alone).
TranslucentImage* Frosted(RectTransform* rt, Color c);

}  // namespace engine::ui
