#pragma once
// Simple meshes in the engine's convention (clockwise front faces): boxes and floor planes for the
// preview's stage, test scenes and benchmarks.
#include <memory>

#include "platform/math/Math.h"

namespace engine {
class Mesh;
}

namespace engine::desktop {

// A box of the given size centred on the origin, with normals and texture coordinates per face.
std::shared_ptr<Mesh> MakeBox(Vector3 size = Vector3::one());
// A horizontal square facing up, centred on the origin.
std::shared_ptr<Mesh> MakePlane(float size);

}  // namespace engine::desktop
