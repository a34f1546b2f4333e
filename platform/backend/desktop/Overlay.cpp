#include "platform/backend/desktop/Overlay.h"

#include "platform/backend/desktop/FrameSignature.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <filagui/ImGuiHelper.h>
#include <filament/Engine.h>
#include <filament/Texture.h>
#include <filament/View.h>
#include <filament/Viewport.h>

#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Resources.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

namespace engine::desktop {

namespace {
// Glyphs are rasterised at each of these pixel sizes and a run is drawn from the smallest one at
// least as large as its own, so a glyph is never shrunk by more than the step to the next size: the
// atlas is sampled with one level and bilinear filtering, and shrinking a large glyph onto a few
// pixels skips its strokes (small labels came out blocky).
constexpr float kAtlasSizes[] = {12.0f, 16.0f, 22.0f, 30.0f, 42.0f};
}

struct Overlay::Impl {
  Gpu& gpu;
  SceneRenderer& scene;
  ImGuiContext* context = nullptr;
  std::unique_ptr<filagui::ImGuiHelper> helper;
  // The glyph atlas as a texture of our own, named in every draw command: the helper binds the
  // atlas only where a command names no texture, and its material instances are reused across
  // frames, so a command without a texture drew with whatever picture its instance held before
  // (glyphs and plain fills came out as blocks of photo colours).
  filament::Texture* atlas = nullptr;
  std::vector<ImFont*> regular, bold;  // one per atlas size
  std::vector<float> alpha{1.0f};
  std::vector<ImVec4> clips;
  uint64_t signature = 0;  // of the commands last handed to the interface view
  bool handedOver = false;
  bool open = false;
  int height = 0;

  Impl(Gpu& g, SceneRenderer& s) : gpu(g), scene(s) {}

  ImVec2 P(float x, float y) const { return {x, static_cast<float>(height) - y}; }
  ImU32 C(const Color& c) const {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha.back(), 0.0f, 1.0f)));
  }
  ImDrawList* list() const { return ImGui::GetBackgroundDrawList(); }
  // The face rasterised nearest above `pixels` (as drawn in the window), else the largest.
  ImFont* font(bool b, float pixels) const {
    const std::vector<ImFont*>& faces = b && !bold.empty() ? bold : regular;
    for (ImFont* f : faces)
      if (f->FontSize >= pixels) return f;
    return faces.back();
  }
  float framebufferScale = 1;  // window pixels per screen pixel
};

Overlay::Overlay(Gpu& gpu, SceneRenderer& scene) : impl_(std::make_unique<Impl>(gpu, scene)) {
  impl_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  // Latin, Latin-1 and Latin Extended-A: Czech letters with their diacritics; general punctuation,
  // the euro sign and the replacement character.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2044, 0x20AC,
                                   0x20AC, 0x2122, 0x2122, 0xFFFD, 0xFFFD, 0};
  std::string dir = FontFolder();
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  for (float size : kAtlasSizes) {
    ImFont* r = io.Fonts->AddFontFromFileTTF((dir + "/DejaVuSans.ttf").c_str(), size, &cfg, ranges);
    ImFont* b = io.Fonts->AddFontFromFileTTF((dir + "/DejaVuSans-Bold.ttf").c_str(), size, &cfg, ranges);
    if (r) impl_->regular.push_back(r);
    if (b) impl_->bold.push_back(b);
  }
  if (impl_->bold.size() != impl_->regular.size()) impl_->bold.clear();
  if (impl_->regular.empty()) {
    Log::Warningf("[RENDER] the interface font is missing from {}; using the built-in one", dir);
    impl_->regular.push_back(io.Fonts->AddFontDefault());
  }
  impl_->helper = std::make_unique<filagui::ImGuiHelper>(gpu.engine(), gpu.uiView(), utils::Path(), impl_->context);

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  if (pixels && width > 0 && height > 0) {
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    void* copy = std::malloc(size);
    if (copy) {
      std::memcpy(copy, pixels, size);
      filament::Engine& engine = *gpu.engine();
      impl_->atlas = filament::Texture::Builder()
                         .width(static_cast<uint32_t>(width))
                         .height(static_cast<uint32_t>(height))
                         .levels(1)
                         .format(filament::Texture::InternalFormat::RGBA8)
                         .sampler(filament::Texture::Sampler::SAMPLER_2D)
                         .build(engine);
      impl_->atlas->setImage(engine, 0,
                             filament::Texture::PixelBufferDescriptor(
                                 copy, size, filament::Texture::Format::RGBA, filament::Texture::Type::UBYTE,
                                 [](void* buffer, size_t, void*) { std::free(buffer); }));
      io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(impl_->atlas));
    }
  }
}

// The helper destroys the ImGui context it was given; the atlas goes once nothing draws with it.
Overlay::~Overlay() {
  impl_->helper.reset();
  if (impl_->atlas) impl_->gpu.engine()->destroy(impl_->atlas);
}

bool Overlay::open() const { return impl_->open; }

void Overlay::Begin() {
  ImGui::SetCurrentContext(impl_->context);
  // Drawn in the engine's screen pixels; when the application asked for a lower resolution than
  // the window has, the interface view stretches them over the whole window.
  const int sw = Screen::width > 0 ? Screen::width : impl_->gpu.width();
  const int sh = Screen::height > 0 ? Screen::height : impl_->gpu.height();
  impl_->height = sh;
  const float sx = static_cast<float>(impl_->gpu.width()) / static_cast<float>(sw),
              sy = static_cast<float>(impl_->gpu.height()) / static_cast<float>(sh);
  impl_->framebufferScale = std::max(sx, sy);
  impl_->helper->setDisplaySize(sw, sh, sx, sy);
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
  const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}};
  const Color colors[4] = {tint, tint, tint, tint};
  DrawQuad(corners, uvs, colors, texture);
}

void Overlay::DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4],
                       const std::shared_ptr<Texture>& texture) {
  if (!impl_->open) return;
  ImDrawList* l = impl_->list();
  filament::Texture* t = texture ? impl_->scene.UploadTexture(texture, false) : nullptr;
  if (texture && !t) return;
  const bool rendered = dynamic_cast<RenderTexture*>(texture.get()) != nullptr;
  if (t) l->PushTextureID(reinterpret_cast<ImTextureID>(t));
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  l->PrimReserve(6, 4);
  const auto base = static_cast<ImDrawIdx>(l->_VtxCurrentIdx);
  for (int i = 0; i < 4; ++i) {
    // Uploaded images start at their top row: flip the engine's bottom-left texture coordinates.
    // Rendered images already start at their bottom row.
    ImVec2 uv = !t ? white : rendered ? ImVec2(uvs[i].x, uvs[i].y) : ImVec2(uvs[i].x, 1.0f - uvs[i].y);
    l->PrimWriteVtx(impl_->P(corners[i].x, corners[i].y), uv, impl_->C(colors[i]));
  }
  for (int i : {0, 1, 2, 0, 2, 3}) l->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  if (t) l->PopTextureID();
  ++commands_;
}

void Overlay::FillConvex(const std::vector<Vector2>& points, const Color& c) {
  if (!impl_->open || points.size() < 3) return;
  std::vector<ImVec2> pts;
  pts.reserve(points.size());
  for (const Vector2& p : points) pts.push_back(impl_->P(p.x, p.y));
  // Without anti-aliased fringes: neighbouring wedges meet without seams.
  ImDrawList* l = impl_->list();
  ImDrawListFlags flags = l->Flags;
  l->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  l->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), impl_->C(c));
  l->Flags = flags;
  ++commands_;
}

float Overlay::DrawRun(Vector2 baseline, const std::string& utf8, float size, const Color& c, bool bold, bool italic,
                       float xScale) {
  if (!impl_->open || utf8.empty() || size <= 0) return 0;
  const ui::FontFace& face =
      ui::FontFace::Get(ui::FontFace::kDefaultFamily, bold ? ui::FontStyle::Bold : ui::FontStyle::Normal);
  ImDrawList* l = impl_->list();
  // ImGui sizes fonts by ascent + descent; the layout by the em square.
  const float imSize = face.loaded() ? face.Ascent(size) + face.Descent(size) : size;
  ImFont* font = impl_->font(bold, imSize * impl_->framebufferScale);
  const float imScale = imSize / font->FontSize;
  const ImVec2 origin = impl_->P(baseline.x, baseline.y);
  const float top = origin.y - std::round(font->Ascent) * imScale;
  const ImU32 col = impl_->C(c);
  const int firstVertex = l->VtxBuffer.Size;
  float pen = 0;
  uint32_t prev = 0;
  for (uint32_t cp : ui::DecodeUtf8(utf8)) {
    if (prev && face.loaded()) pen += face.Kerning(prev, cp, size);
    const ImWchar wc = cp <= 0xFFFF ? static_cast<ImWchar>(cp) : static_cast<ImWchar>(0xFFFD);
    if (cp != ' ' && cp != '\t') font->RenderChar(l, imSize, ImVec2(origin.x + pen, top), col, wc);
    if (face.loaded()) {
      pen += cp == '\t' ? face.Advance(' ', size) * 4 : face.Advance(cp, size);
    } else if (const ImFontGlyph* g = font->FindGlyph(wc)) {
      pen += g->AdvanceX * imScale;
    }
    prev = cp;
  }
  if (xScale != 1.0f || italic) {
    for (int i = firstVertex; i < l->VtxBuffer.Size; ++i) {
      ImVec2& p = l->VtxBuffer[i].pos;
      // A slanted copy of the upright face stands in for italic.
      float slant = italic ? (origin.y - p.y) * 0.2f : 0.0f;
      p.x = origin.x + (p.x - origin.x + slant) * xScale;
    }
  }
  ++commands_;
  return pen * xScale;
}

void Overlay::DrawText(Vector2 topLeft, const std::string& utf8, float size, const Color& c, bool bold) {
  if (!impl_->open || utf8.empty()) return;
  const ui::FontFace& face =
      ui::FontFace::Get(ui::FontFace::kDefaultFamily, bold ? ui::FontStyle::Bold : ui::FontStyle::Normal);
  float y = topLeft.y - face.Ascent(size);
  size_t from = 0;
  while (from <= utf8.size()) {
    size_t to = utf8.find('\n', from);
    if (to == std::string::npos) to = utf8.size();
    DrawRun({topLeft.x, y}, utf8.substr(from, to - from), size, c, bold);
    y -= face.LineHeight(size);
    from = to + 1;
  }
}

float Overlay::MeasureText(const std::string& utf8, float size, bool bold) const {
  const ui::FontFace& face =
      ui::FontFace::Get(ui::FontFace::kDefaultFamily, bold ? ui::FontStyle::Bold : ui::FontStyle::Normal);
  float w = 0;
  uint32_t prev = 0;
  for (uint32_t cp : ui::DecodeUtf8(utf8)) {
    if (prev) w += face.Kerning(prev, cp, size);
    w += face.Advance(cp, size);
    prev = cp;
  }
  return w;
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
  ImDrawData* data = ImGui::GetDrawData();
  FrameSignature sig;
  for (int i = 0; data && i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    sig.Add(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    sig.Add(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      sig << cmd.ClipRect.x << cmd.ClipRect.y << cmd.ClipRect.z << cmd.ClipRect.w << cmd.TextureId << cmd.ElemCount
          << cmd.IdxOffset << cmd.VtxOffset;
    }
  }
  // The same commands as last time leave the interface view as it is: handing them over again
  // would only queue buffer updates for the GPU.
  if (!impl_->handedOver || sig.value() != impl_->signature) {
    impl_->signature = sig.value();
    impl_->handedOver = true;
    impl_->helper->processImGuiCommands(data, ImGui::GetIO());
  }
  impl_->open = false;
}

uint64_t Overlay::signature() const { return impl_->signature; }

}  // namespace engine::desktop
