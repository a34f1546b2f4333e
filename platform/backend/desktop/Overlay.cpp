#include "platform/backend/desktop/Overlay.h"

#include <imgui.h>

#include <algorithm>

#include <filagui/ImGuiHelper.h>
#include <filament/View.h>
#include <filament/Viewport.h>

#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Resources.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/Log.h"

namespace engine::desktop {

namespace {
constexpr float kAtlasSize = 32.0f;  // glyphs are rasterised at this size and scaled
}

struct Overlay::Impl {
  Gpu& gpu;
  SceneRenderer& scene;
  ImGuiContext* context = nullptr;
  std::unique_ptr<filagui::ImGuiHelper> helper;
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  std::vector<float> alpha{1.0f};
  std::vector<ImVec4> clips;
  bool open = false;
  int height = 0;

  Impl(Gpu& g, SceneRenderer& s) : gpu(g), scene(s) {}

  ImVec2 P(float x, float y) const { return {x, static_cast<float>(height) - y}; }
  ImU32 C(const Color& c) const {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha.back(), 0.0f, 1.0f)));
  }
  ImDrawList* list() const { return ImGui::GetBackgroundDrawList(); }
  ImFont* font(bool b) const { return b && bold ? bold : regular; }
};

Overlay::Overlay(Gpu& gpu, SceneRenderer& scene) : impl_(std::make_unique<Impl>(gpu, scene)) {
  impl_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  // Latin, Latin-1 and Latin Extended-A: Czech letters with their diacritics.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2013, 0x2026, 0x20AC, 0x20AC, 0};
  std::string dir = FontFolder();
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  impl_->regular = io.Fonts->AddFontFromFileTTF((dir + "/DejaVuSans.ttf").c_str(), kAtlasSize, &cfg, ranges);
  impl_->bold = io.Fonts->AddFontFromFileTTF((dir + "/DejaVuSans-Bold.ttf").c_str(), kAtlasSize, &cfg, ranges);
  if (!impl_->regular) {
    Log::Warningf("[RENDER] the interface font is missing from {}; using the built-in one", dir);
    impl_->regular = io.Fonts->AddFontDefault();
  }
  impl_->helper = std::make_unique<filagui::ImGuiHelper>(gpu.engine(), gpu.uiView(), utils::Path(), impl_->context);
}

// The helper destroys the ImGui context it was given.
Overlay::~Overlay() { impl_->helper.reset(); }

void Overlay::Begin() {
  ImGui::SetCurrentContext(impl_->context);
  impl_->height = impl_->gpu.height();
  impl_->helper->setDisplaySize(impl_->gpu.width(), impl_->gpu.height());
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  impl_->alpha.assign(1, 1.0f);
  impl_->clips.clear();
  impl_->open = true;
  commands_ = 0;
}

void Overlay::FillRect(const Rect& r, const Color& c, float rounding) {
  if (!impl_->open) return;
  impl_->list()->AddRectFilled(impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), impl_->C(c), rounding);
  ++commands_;
}

void Overlay::StrokeRect(const Rect& r, const Color& c, float thickness, float rounding) {
  if (!impl_->open) return;
  impl_->list()->AddRect(impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), impl_->C(c), rounding, 0, thickness);
  ++commands_;
}

void Overlay::Gradient(const Rect& r, const Color& from, const Color& to, bool horizontal) {
  if (!impl_->open) return;
  ImU32 a = impl_->C(from), b = impl_->C(to);
  // Corners: upper-left, upper-right, bottom-right, bottom-left.
  if (horizontal) {
    impl_->list()->AddRectFilledMultiColor(impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), a, b, b, a);
  } else {
    impl_->list()->AddRectFilledMultiColor(impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), b, b, a, a);
  }
  ++commands_;
}

void Overlay::DrawImage(const Rect& r, const std::shared_ptr<Texture>& texture, const Color& tint, const Rect& uv) {
  if (!impl_->open || !texture) return;
  filament::Texture* t = impl_->scene.UploadTexture(texture);
  if (!t) return;
  // Uploaded images start at their top row: flip the engine's bottom-left texture coordinates.
  ImVec2 uv0(uv.x, 1.0f - uv.yMax()), uv1(uv.xMax(), 1.0f - uv.y);
  impl_->list()->AddImage(reinterpret_cast<ImTextureID>(t), impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), uv0,
                          uv1, impl_->C(tint));
  ++commands_;
}

void Overlay::DrawText(Vector2 topLeft, const std::string& utf8, float size, const Color& c, bool bold) {
  if (!impl_->open || utf8.empty()) return;
  impl_->list()->AddText(impl_->font(bold), size, impl_->P(topLeft.x, topLeft.y), impl_->C(c), utf8.data(),
                         utf8.data() + utf8.size());
  ++commands_;
}

float Overlay::MeasureText(const std::string& utf8, float size, bool bold) const {
  ImGui::SetCurrentContext(impl_->context);
  return impl_->font(bold)->CalcTextSizeA(size, 1e9f, 0.0f, utf8.data(), utf8.data() + utf8.size()).x;
}

void Overlay::PushClip(const Rect& r) {
  if (!impl_->open) return;
  impl_->list()->PushClipRect(impl_->P(r.x, r.yMax()), impl_->P(r.xMax(), r.y), true);
}

void Overlay::PopClip() {
  if (!impl_->open) return;
  if (impl_->list()->_ClipRectStack.Size > 1) impl_->list()->PopClipRect();
}

void Overlay::PushAlpha(float a) { impl_->alpha.push_back(impl_->alpha.back() * std::clamp(a, 0.0f, 1.0f)); }

void Overlay::PopAlpha() {
  if (impl_->alpha.size() > 1) impl_->alpha.pop_back();
}

void Overlay::End() {
  if (!impl_->open) return;
  ImGui::SetCurrentContext(impl_->context);
  ImGui::Render();
  impl_->helper->processImGuiCommands(ImGui::GetDrawData(), ImGui::GetIO());
  impl_->open = false;
}

}  // namespace engine::desktop
