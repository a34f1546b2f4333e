#pragma once
// Pieces of the small glTF files the material render tests write: PNG images from pixels and a
// unit quad facing the camera.
#include <stb_image_write.h>

#include <cstdint>
#include <vector>

#include "tests/platform/bundle/GlbBuilder.h"

namespace gltfquad {

using nlohmann::json;

struct Px {
  uint8_t r, g, b, a;
};
inline const Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kHole{255, 0, 0, 0};

inline std::vector<uint8_t> Png(int w, int h, const std::vector<Px>& px) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* user, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(user);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// A quad from (-1,-1) to (1,1) in the file's xy plane, its front towards +z, with texture
// coordinates 0..uvSpan (v down the image, as files have it).
inline json Quad(glbtest::Glb& g, float uvSpan = 1, json extraAttributes = json::object()) {
  const std::vector<float> pos{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const std::vector<float> nrm{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<float> uv{0, uvSpan, uvSpan, uvSpan, uvSpan, 0, 0, 0};
  json attributes = {
      {"POSITION", g.Vec3(pos)}, {"NORMAL", g.Data(nrm, glbtest::kFloat, "VEC3", 3)}, {"TEXCOORD_0", g.Vec2(uv)}};
  attributes.update(extraAttributes);
  return {{"attributes", attributes}, {"indices", g.Indices({0, 1, 2, 0, 2, 3})}};
}

}  // namespace gltfquad
