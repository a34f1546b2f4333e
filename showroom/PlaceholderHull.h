#pragma once
// The light stand-in body of a car that is not downloaded yet: a car-sized hull (body and cabin)
// that its curtain drapes over.
#include <memory>

#include "platform/render/Mesh.h"

// A hull of roughly 4.5 x 1.45 x 1.85 m with its base at y = 0 and its front towards +z.
std::shared_ptr<engine::Mesh> MakePlaceholderHull();
