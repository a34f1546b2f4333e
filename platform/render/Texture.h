#pragma once
// Textures: 2D images with RGBA8 pixels (decoded from PNG or JPEG) and render targets. Every
// change bumps the version; the renderer uploads a texture again only when its version moved.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SceneEpoch.h"
#include "platform/math/Math.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class TextureFormat { RGBA32 = 4, RGB24 = 3, Alpha8 = 1 };

class Texture : public Asset {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int anisoLevel = 1;
  uint64_t version() const { return version_; }
  void MarkChanged() {
    ++version_;
    SceneEpoch::Bump();
  }

 protected:
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 1;
};

class Texture2D : public Texture {
 public:
  Texture2D() = default;
  // A texture of the given size, transparent black.
  Texture2D(int w, int h, bool mipChain = true);
  const char* AssetType() const override { return "Texture2D"; }

  // Decodes PNG or JPEG bytes, taking the image's size. False (texture unchanged) when the bytes
  // are not an image this decoder reads.
  bool LoadImage(const uint8_t* bytes, size_t size);
  bool LoadImage(const std::vector<uint8_t>& bytes) { return LoadImage(bytes.data(), bytes.size()); }
  // Takes ready RGBA8 pixels (rows bottom-up is not assumed: row 0 is the image's top row).
  void SetPixelData(int w, int h, std::vector<uint8_t> rgba);
  void Resize(int w, int h);

  const std::vector<uint8_t>& pixels() const { return pixels_; }  // RGBA8, row 0 at the top
  Color32 GetPixel32(int x, int y) const;
  void SetPixel32(int x, int y, Color32 c);
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
  void Fill(Color32 c);
  // Ends a batch of pixel edits (bumps the version).
  void Apply() {
    ++version_;
    SceneEpoch::Bump();
  }

  // Reads a rectangle of the frame just rendered into this texture at (destX, destY). Headless
  // runs without a renderer leave the pixels as they are and answer false.
  bool ReadPixels(const Rect& source, int destX, int destY);

  bool mipmaps() const { return mipmaps_; }
  void SetMipmaps(bool on) {
    mipmaps_ = on;
    ++version_;
    SceneEpoch::Bump();
  }
  // The texture's content is sRGB colour (false for normal maps and data).
  bool sRGB = true;

 private:
  std::vector<uint8_t> pixels_;
  bool mipmaps_ = true;
};

// Decodes PNG or JPEG bytes into RGBA8 (row 0 at the top). Thread-safe; touches no object.
bool DecodeImage(const uint8_t* bytes, size_t size, int& width, int& height, std::vector<uint8_t>& rgba);

// Reads back the frame of the current render target: x, y from the bottom-left corner, RGBA8 rows
// top-down. Installed by the renderer; empty in headless runs.
struct FrameReadback {
  static inline bool (*read)(int x, int y, int w, int h, std::vector<uint8_t>& rgba) = nullptr;
};

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7 };

class RenderTexture : public Texture {
 public:
  RenderTexture(int w, int h, int depthBits = 24, RenderTextureFormat fmt = RenderTextureFormat::ARGB32);
  const char* AssetType() const override { return "RenderTexture"; }

  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  int antiAliasing() const { return antiAliasing_; }
  void SetAntiAliasing(int samples);
  void SetSize(int w, int h);
  bool IsCreated() const { return created_; }
  bool Create() {
    created_ = true;
    ++version_;
    SceneEpoch::Bump();
    return true;
  }
  void Release() {
    created_ = false;
    ++version_;
    SceneEpoch::Bump();
  }

  // The target that rendering and ReadPixels use while set (nullptr: the screen).
  static inline std::shared_ptr<RenderTexture> active;

 private:
  int depth_;
  RenderTextureFormat format_;
  int antiAliasing_ = 1;
  bool created_ = false;
};

}  // namespace engine
