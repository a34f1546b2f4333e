/*
 * Builds the objects for taking and previewing photographs: a manager holding one watermark
 * material per listed showroom type, and a page with the picture, a status line and three buttons.
 * The watermark textures are drawn pixel by pixel here, before any picture is taken. The buttons
 * call straight into the page, which passes saving and sharing on to the manager. Both components
 * are returned so that the caller can wire them to the rest of the interface.
 */
#include "ui/ScreenshotBuilder.h"

#include <algorithm>
#include <cmath>

#include "interaction/CameraScreenshotter.h"
#include "platform/ui/Build.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "ui/PanelParts.h"
#include "ui/ScreenshotManager.h"
#include "ui/Screenshotter.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using Client::Models::Objects::ShowroomType;

namespace {

// The dealer's mark: the name on a dark translucent plate with an accent bar under it.
std::shared_ptr<Texture2D> MarkTexture(const std::string& text, Color accent) {
  // The layout is fixed by pad and bar. A text of 400 by 70 pixels gives a plate of 456 by 136:
  // the text takes rows 28 to 97 and the bar rows 112 to 121, which leaves 14 rows above the bar
  // and 14 below it.
  int tw = 0, th = 0;
  std::vector<uint8_t> coverage;
  FontFace::Get(FontFace::kDefaultFamily, FontStyle::Bold).Rasterize(text, 96, tw, th, coverage);
  const int pad = 28, bar = 10;
  // A text that rasterizes to nothing still counts as one pixel, so the texture is never smaller
  // than 57 by 67.
  const int w = std::max(tw, 1) + 2 * pad, h = std::max(th, 1) + 2 * pad + bar;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      float r = 0.05f, g = 0.06f, b = 0.08f, a = 0.55f;
      if (y >= h - pad / 2 - bar && y < h - pad / 2 && x >= pad && x < w - pad) {
        r = accent.r, g = accent.g, b = accent.b, a = 0.95f;
      }
      const int gx = x - pad, gy = y - pad;
      // The coverage buffer holds only the text's own tw by th pixels, so the padding has to be
      // ruled out before it is indexed.
      if (gx >= 0 && gy >= 0 && gx < tw && gy < th) {
        const float c = coverage[static_cast<size_t>(gy) * static_cast<size_t>(tw) + static_cast<size_t>(gx)] / 255.0f;
        // Moves the colour and the alpha towards opaque white by the glyph's coverage: half
        // coverage on the plate raises alpha from 0.55 to 0.775, which keeps the letter edges
        // smooth.
        r = r + (1 - r) * c, g = g + (1 - g) * c, b = b + (1 - b) * c, a = a + (1 - a) * c;
      }
      // Rounds instead of cutting off: 0.05 becomes 12.75 and is stored as 13. The accent's
      // channels must lie between 0 and 1 to fit a byte.
      p[0] = static_cast<uint8_t>(std::lround(r * 255));
      p[1] = static_cast<uint8_t>(std::lround(g * 255));
      p[2] = static_cast<uint8_t>(std::lround(b * 255));
      p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  }
  auto tex = std::make_shared<Texture2D>(w, h, false);
  tex->SetPixelData(w, h, std::move(rgba));
  return tex;
}

Watermark MakeWatermark(ShowroomType type, const std::string& text, Color accent) {
  Watermark w;
  w.type = type;
  w.material = std::make_shared<Material>(CameraScreenshotter::kWatermarkShader);
  w.material->SetTexture("_MainTex", MarkTexture(text, accent));
  w.material->SetColor("_Color", Color::white());
  w.material->SetFloat("_MarkWidth", 0.34f);
  return w;
}

}  // namespace

Screenshots BuildScreenshots(GameObject* managerParent, GameObject* pageParent) {
  Screenshots out;
  out.manager = GameObject::Create("ScreenshotManager", managerParent)->AddComponent<ScreenshotManager>();
  // The order matters: WatermarkFor falls back to the first entry, so a type without its own mark
  // gets the Normal one.
  out.manager->waterMarks = {MakeWatermark(ShowroomType::Normal, "VELLMORA", {0.85f, 0.62f, 0.24f, 1}),
                             MakeWatermark(ShowroomType::EKO, "VELLMORA EKO", {0.35f, 0.75f, 0.4f, 1}),
                             MakeWatermark(ShowroomType::VIP, "VELLMORA VIP", {0.8f, 0.7f, 0.35f, 1}),
                             MakeWatermark(ShowroomType::ASP, "VELLMORA", {0.85f, 0.62f, 0.24f, 1})};

  RectTransform* page = Stretched("ScreenshotPreview", pageParent);
  page->gameObject()->AddComponent<CanvasGroup>();
  Fill(page, {0, 0, 0, 0.88f});
  auto* preview = page->gameObject()->AddComponent<ScreenshotPreview>();
  preview->hiddenOnStart = true;
  preview->fadeTime = 0.25f;
  GameObject* go = page->gameObject();
  RectTransform* frame = parts::Pane(go, "Frame", {0.06f, 0.2f}, {0.94f, 0.92f});
  RectTransform* picture = Stretched("Picture", frame->gameObject());
  auto* raw = picture->gameObject()->AddComponent<RawImage>();
  raw->raycastTarget = false;
  auto* fitter = picture->gameObject()->AddComponent<AspectRatioFitter>();
  fitter->aspectMode = AspectRatioFitter::AspectMode::FitInParent;
  // Holds only until a picture arrives; the page then sets the ratio from the picture's own size.
  fitter->aspectRatio = 9.0f / 16.0f;
  preview->image.Reset(raw);
  preview->fitter.Reset(fitter);
  preview->status.Reset(parts::Label(go, "Status", {0.06f, 0.145f}, {0.94f, 0.19f}, 30, TextAnchor::MiddleCenter));
  const Color button{0.2f, 0.3f, 0.45f, 1};
  Button* save = parts::LocalizedButton(go, "Save", {0.06f, 0.06f}, {0.35f, 0.13f}, "ui_save", button);
  Button* share = parts::LocalizedButton(go, "Share", {0.355f, 0.06f}, {0.645f, 0.13f}, "screenshot_share", button);
  Button* close =
      parts::LocalizedButton(go, "Close", {0.65f, 0.06f}, {0.94f, 0.13f}, "ui_close", {0.3f, 0.3f, 0.32f, 1});
  // The listeners hold the page by plain pointer. The buttons sit under the page's object and must
  // not be moved to a place where they outlive it.
  save->onClick.AddListener([preview] { preview->Save(); });
  share->onClick.AddListener([preview] { preview->Share(); });
  close->onClick.AddListener([preview] { preview->Hide(); });
  out.preview = preview;
  return out;
}

}  // namespace ui
