#pragma once
// The sphere a panorama is drawn on, seen from inside.
#include <memory>

#include "platform/render/Mesh.h"

// A UV sphere of the radius whose faces point inwards; u runs once around (the image's left edge
// at the back, seen from the centre), v from the bottom to the top.
std::shared_ptr<engine::Mesh> MakePanoramaSphere(float radius = 50, int segments = 64, int rings = 32);
