#pragma once
// Mirrors the engine's scene into Filament every frame: mesh renderers become renderables (made
// once; transforms, meshes and materials updated when their versions move), cameras become views,
// lights become Filament lights, and the quality settings become view options. Objects that are
// gone or inactive leave the Filament scene.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <utils/Entity.h>

#include "platform/backend/desktop/Gpu.h"
#include "platform/math/Math.h"

namespace filament {
class IndexBuffer;
class MaterialInstance;
class RenderTarget;
class Texture;
class VertexBuffer;
class View;
class ColorGrading;
}  // namespace filament

namespace engine {
class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Texture;
}  // namespace engine

namespace engine::desktop {

// Post-processing choices that the engine's quality settings do not carry.
struct RenderOptions {
  bool postProcessing = true;
  bool fxaa = true;
  bool bloom = false;
  enum class ToneMapping { Linear, Filmic, Aces } toneMapping = ToneMapping::Filmic;
  bool shadows = true;
  // Shadow map of the main light: texels per side and cascades over the view distance. The
  // shadowed distance follows the scene's extent, so the map's texels stay small.
  int shadowMapSize = 2048;
  int shadowCascades = 2;
  bool skybox = true;  // the studio skybox behind cameras that clear to the skybox
  // The small copies of the 3D view behind the interface's translucent panels.
  bool translucentSource = true;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(Gpu& gpu);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  RenderOptions& options() { return options_; }
  // The share of the window's pixels the application renders at (it set a lower screen
  // resolution than the window has); multiplies the quality settings' resolution scale.
  void SetScreenScale(float scale) { screenScale_ = scale; }

  // Brings the Filament scene up to date with the engine's (no drawing).
  void Sync();
  // Sync, draw every camera (and the interface view), run the cameras' post-render hooks. With
  // capture set, the window's frame is also read back into it.
  bool RenderFrame(Image* capture = nullptr);

  // A window keeps showing its last frame: when nothing that decides the picture changed (the
  // scene, cameras, lights, quality, the interface's drawing), the frame is not drawn again. Its
  // post-render hooks still run. Offscreen surfaces and captures always draw.
  void ReuseStillFrames(bool on) { reuseStill_ = on; }
  // The digest of what the interface draws this frame (the overlay's commands).
  void SetInterfaceSignature(uint64_t signature) { interfaceSignature_ = signature; }
  // The next frame is drawn whatever it shows (the window's content was lost, e.g. exposed).
  void RedrawNextFrame() { shown_ = false; }

  // The Filament texture of an engine texture, uploaded or refreshed when its version moved.
  // srgb false: the texels are read as they are stored (the interface view draws without colour
  // conversion).
  filament::Texture* UploadTexture(const std::shared_ptr<engine::Texture>& texture, bool srgb = true) {
    return TextureFor(texture, srgb);
  }

  // The Filament views of the cameras drawn by the last frame, in drawing order (benchmarks that
  // render the same Filament scene without the engine).
  std::vector<filament::View*> drawnViews() const;

  // Number of renderables in the Filament scene (tests, diagnostics).
  size_t renderableCount() const { return renderables_.size(); }
  // Counts of uploads since start (tests check that unchanged frames upload nothing).
  struct Stats {
    uint64_t meshUploads = 0;
    uint64_t materialUpdates = 0;
    uint64_t textureUploads = 0;
    uint64_t transformUpdates = 0;
    uint64_t framesDrawn = 0;   // frames handed to the GPU
    uint64_t framesReused = 0;  // still frames left as they were on screen
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh;
  struct GpuMaterial;
  struct GpuTexture;
  struct Renderable;
  struct CameraView;
  struct GpuLight;

  GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
  GpuMaterial* MaterialFor(const std::shared_ptr<Material>& material);
  // What a material instance depends on besides the material's version: its textures' versions
  // and uploads, and the texture quality settings.
  uint64_t TextureStamp(const Material& material) const;
  filament::Texture* TextureFor(const std::shared_ptr<engine::Texture>& texture, bool srgb);
  void ApplyMaterial(GpuMaterial& gm, const Material& m);
  void SyncRenderables();
  void SyncLights();
  // The distance at which a point or spot light stops lighting: its range, or for a light
  // without one (range 0) far enough to reach the whole scene.
  float Falloff(const Light& light, const Vector3& position) const;
  static constexpr float kUnboundedFalloff = 1000.0f;
  void SyncViews();
  // Screen cameras with a translucent image source draw a small copy of their picture into it.
  void SyncTranslucentSources();
  // How many times smaller than its camera's picture a source's copy is.
  static int TranslucentDivisor(int downsample);
  void UpdateShadows();
  void ApplyViewOptions(filament::View* view, bool renderTarget);
  // Whether the main light casts shadows (the backend allows them and the quality asks for them).
  bool ShadowsOn() const;
  // The graded or the neutral colour grading for the current tone mapping (made once each).
  filament::ColorGrading* ColorGradingFor(bool graded);
  void DropUnused();
  bool ReadBack(int x, int y, int w, int h, std::vector<uint8_t>& rgba);
  // The digest of this frame's picture after Sync (clear colour and skybox as chosen).
  uint64_t StillSignature(const Color& clear, bool skybox) const;

  Gpu& gpu_;
  RenderOptions options_;
  float screenScale_ = 1.0f;
  Stats stats_;
  std::unordered_map<uint64_t, std::unique_ptr<Renderable>> renderables_;  // by renderer id
  std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<const Material*, std::unique_ptr<GpuMaterial>> materials_;
  std::unordered_map<const engine::Texture*, std::unique_ptr<GpuTexture>> textures_;
  std::unordered_map<const engine::Texture*, std::unique_ptr<GpuTexture>> linearTextures_;
  std::unordered_map<uint64_t, std::unique_ptr<GpuLight>> lights_;  // by light id
  std::vector<std::unique_ptr<CameraView>> views_;
  std::vector<CameraView*> drawn_;  // views drawn this frame, in order
  std::vector<filament::View*> translucentViews_;  // made once, reused
  std::vector<filament::View*> translucentDrawn_;  // drawn this frame, after the cameras
  std::vector<std::pair<GpuMaterial*, uint64_t>> scratchBound_;
  std::vector<size_t> scratchSolid_, scratchClear_;  // a renderer's parts that cast shadows, and glass
  struct ColorGradingSlot {
    filament::ColorGrading* grading = nullptr;
    RenderOptions::ToneMapping toneMapping = RenderOptions::ToneMapping::Linear;
  };
  ColorGradingSlot colorGradings_[2];  // neutral, graded
  bool motionBlurNoted_ = false;
  Bounds sceneBounds_{};  // engine space, of every drawn renderer
  bool haveBounds_ = false;
  bool boundsDirty_ = true;
  struct ShadowState {
    uint64_t light = 0;
    float far = -1;
    int mapSize = 0, cascades = 0;
  } shadowState_;
  uint64_t frame_ = 0;
  bool reuseStill_ = false;
  bool shown_ = false;  // shownSignature_ is on screen
  uint64_t shownSignature_ = 0;
  uint64_t interfaceSignature_ = 0;
  uint64_t reusedInARow_ = 0;
  uint64_t syncedEpoch_ = 0;  // the scene epoch the renderables were last mirrored at
  uint64_t syncedQuality_ = 0;
  std::vector<std::pair<filament::VertexBuffer*, filament::IndexBuffer*>> pendingDestroy_;
  std::vector<filament::MaterialInstance*> pendingInstances_;
  std::vector<filament::Texture*> pendingTextures_;
  std::vector<filament::ColorGrading*> pendingGradings_;
  Image lastCapture_;
  int64_t lastCaptureFrame_ = -1;
  size_t lastCaptureViews_ = 0;
};

}  // namespace engine::desktop
