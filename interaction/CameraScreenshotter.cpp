/*
 * Makes pictures on order, one frame later than asked. GetImage only stores the order; Awake hooks
 * OnRenderImage to the camera's postRender event, and the next drawn frame does the work. There
 * the frame is read back, or a plain gradient takes its place, the watermark is blended in, and
 * the finished picture goes to the callback. The fields waterMark, onImage and makeScreen together
 * hold the single pending order.
 */
#include "interaction/CameraScreenshotter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

using engine::Color32;
using engine::Texture2D;

void CameraScreenshotter::Awake() {
  camera_.Reset(GetComponent<engine::Camera>());
  if (engine::Camera* cam = camera_.get()) {
    engine::Ref<CameraScreenshotter> self(this);
    // The handler holds a Ref and resolves it on each call, so an event raised after this
    // component is gone does nothing.
    hook_ = cam->postRender.Add([self](engine::Camera* c) {
      if (CameraScreenshotter* s = self.get()) s->OnRenderImage(c);
    });
  }
}

void CameraScreenshotter::OnDestroy() {
  if (engine::Camera* cam = camera_.get()) cam->postRender.Remove(hook_);
  // An order still pending at this point is dropped and its callback never runs.
  onImage = nullptr;
}

void CameraScreenshotter::GetImage(ImageCallback callback, std::shared_ptr<engine::Material> _watermark) {
  engine::Log::Info("ordering image");
  // There is no queue: a second order placed before the next frame replaces the first, whose
  // callback then never runs.
  waterMark = std::move(_watermark);
  onImage = std::move(callback);
  makeScreen = true;
  if (!isActiveAndEnabled()) engine::Log::Info("GetImage: screenshotter is inactive (" + gameObject()->name + ")");
}

void CameraScreenshotter::OnRenderImage(engine::Camera* cam) {
  if (!makeScreen || !cam || !isActiveAndEnabled()) return;
  engine::Log::Info("[UI] OnRenderImage making screen");
  // At least one pixel each way, so an empty viewport still gives a valid buffer.
  const int w = std::max(cam->pixelWidth(), 1), h = std::max(cam->pixelHeight(), 1);
  auto picture = std::make_shared<Texture2D>(w, h, false);
  if (!picture->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0)) {
    // Nothing was drawn: the camera's background, darkening towards the floor.
    const engine::Color top = cam->backgroundColor;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
      // k falls from 1 at row 0 towards 0.4 at the last row; with h = 100, row 50 gets 0.7.
      const float k = 1.0f - 0.6f * static_cast<float>(y) / static_cast<float>(h);
      const Color32 c = Color32::From({top.r * k, top.g * k, top.b * k, 1});
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
    picture->SetPixelData(w, h, std::move(rgba));
  }
  if (waterMark) {
    // The picture's size, read by the mark's placement (windows resize between captures).
    waterMark->SetFloat("_ScreenW", static_cast<float>(w));
    waterMark->SetFloat("_ScreenH", static_cast<float>(h));
    ApplyWatermark(*picture, *waterMark);
  }
  // A 24-bit picture: no alpha left in it.
  std::vector<uint8_t> rgba = picture->pixels();
  // Alpha is the fourth byte of each pixel, hence the start at 3 and the steps of 4.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  picture->SetPixelData(w, h, std::move(rgba));
  tex2D = picture;
  // The order is taken out and cleared before the callback runs, so a callback that calls GetImage
  // again places a new order that is not wiped here.
  ImageCallback callback = std::move(onImage);
  onImage = nullptr;
  makeScreen = false;
  waterMark.reset();
  if (callback) callback(picture);
}

void CameraScreenshotter::ApplyWatermark(Texture2D& picture, const engine::Material& material) {
  auto mark = std::dynamic_pointer_cast<Texture2D>(material.GetTexture("_MainTex"));
  const int pw = picture.width(), ph = picture.height();
  // Without a usable mark the picture stays as it is; the size checks also keep the divisions by
  // the mark's width and height below from dividing by zero.
  if (!mark || mark->width() <= 0 || mark->height() <= 0 || pw <= 0 || ph <= 0) return;
  float share = material.HasProperty("_MarkWidth") ? material.GetFloat("_MarkWidth") : 0.3f;
  share = std::clamp(share, 0.01f, 1.0f);
  const float screenW = material.HasProperty("_ScreenW") ? material.GetFloat("_ScreenW") : static_cast<float>(pw);
  // The share applies to the smaller of _ScreenW and the real width: 1920 pixels at 0.3 give a
  // mark 576 wide. The height follows the mark's proportions, so a 200 by 100 mark becomes 288
  // high.
  const int mw = std::max(1, static_cast<int>(std::lround(std::min(screenW, static_cast<float>(pw)) * share)));
  const int mh = std::max(1, mw * mark->height() / mark->width());
  const int margin = std::max(2, pw / 30);
  // For that mark on a 1920 by 1080 picture the margin is 64, so left is 1280 and top is 728. Both
  // can go negative on a small picture; the loops skip the rows and columns that fall outside.
  const int left = pw - mw - margin, top = ph - mh - margin;
  const engine::Color tint = material.HasProperty("_Color") ? material.GetColor("_Color") : engine::Color::white();
  std::vector<uint8_t> out = picture.pixels();
  const std::vector<uint8_t>& src = mark->pixels();
  for (int y = 0; y < mh; ++y) {
    const int ty = top + y;
    if (ty < 0 || ty >= ph) continue;
    // Nearest-pixel scaling: with mh = 288 and a mark 100 high, row 144 reads source row 50.
    const int sy = std::min(mark->height() - 1, y * mark->height() / mh);
    for (int x = 0; x < mw; ++x) {
      const int tx = left + x;
      if (tx < 0 || tx >= pw) continue;
      const int sx = std::min(mark->width() - 1, x * mark->width() / mw);
      const uint8_t* s =
          &src[(static_cast<size_t>(sy) * static_cast<size_t>(mark->width()) + static_cast<size_t>(sx)) * 4];
      uint8_t* d = &out[(static_cast<size_t>(ty) * static_cast<size_t>(pw) + static_cast<size_t>(tx)) * 4];
      // Straight-alpha blend, with the tint scaling both colour and opacity: a mark value of 200
      // over 100 at a = 0.5 gives 150.
      const float a = static_cast<float>(s[3]) / 255.0f * tint.a;
      const float c[3] = {s[0] * tint.r, s[1] * tint.g, s[2] * tint.b};
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>(std::clamp(std::lround(c[k] * a + d[k] * (1.0f - a)), 0L, 255L));
    }
  }
  picture.SetPixelData(pw, ph, std::move(out));
}

void CameraScreenshotter::VisitFields(engine::Fields& f) { f("waterMark", waterMark)("makeScreen", makeScreen); }
