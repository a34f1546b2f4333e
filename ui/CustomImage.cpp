#include "ui/CustomImage.h"

#include <utility>

#include "core/Hub.h"
#include "net/NetworkingManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UITween.h"

using engine::ui::CanvasGroup;

namespace {

// A decode in flight. The worker reads the bytes and writes the pixels; the widget is only reached
// back on the main thread, through the handle kept here.
struct DecodeJob {
  engine::Ref<UI_CustomImage> widget;
  uint64_t load = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  bool ok = false;
};

}  // namespace

void UI_CustomImage::Awake() {
  // The picture goes into a material of this widget's own, so that no other widget changes with it.
  if (engine::ui::RawImage* graphic = img.get()) {
    if (graphic->material) graphic->material = graphic->material->Copy();
  }
}

void UI_CustomImage::OnEnable() {
  if (!internalTexture) {
    internalTexture = std::make_shared<engine::Texture2D>(1, 1, false);
    internalTexture->name = "UI_CustomImage";
  }
}

void UI_CustomImage::LoadImg(const std::string& id) {
  ResetImg();
  const uint64_t load = ++load_;
  currentId_ = id;
  auto* network = Client::C::NetworkingManager();
  if (!network) return;
  engine::Ref<UI_CustomImage> self(this);
  auto queued = network->GetMediaAsync(
      id, [self, load](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
        if (UI_CustomImage* w = self.get()) w->Downloaded(load, body);
      });
  // The cancel handle comes once the request is registered; by then this load may be over, and its
  // request is cancelled instead of kept.
  queued.Then([self, load](const engine::Async<std::function<void()>>& a) {
    if (!a.ok()) return;
    UI_CustomImage* w = self.get();
    if (!w || w->load_ != load) {
      if (a.value()) a.value()();
      return;
    }
    w->cancle = a.value();
  });
}

void UI_CustomImage::Downloaded(uint64_t load, const std::vector<uint8_t>& bytes) {
  if (load != load_) return;
  cancle = nullptr;
  engine::Log::Info("[UI] Image downloaded");
  lastRaw = bytes;
  engine::Log::Info("[UI] Fading image");
  if (engine::ui::RawImage* graphic = img.get()) graphic->SetEnabled(true);
  auto job = std::make_shared<DecodeJob>();
  job->widget.Reset(this);
  job->load = load;
  job->bytes = bytes;
  engine::Workers::Run([job = std::move(job)]() mutable {
    job->ok = engine::DecodeImage(job->bytes.data(), job->bytes.size(), job->width, job->height, job->rgba);
    job->bytes = {};
    // The job (and the handle in it) goes to the main thread whole; nothing of it stays here.
    engine::MainThread::Post([job = std::move(job)] {
      if (UI_CustomImage* w = job->widget.get())
        w->Decoded(job->load, job->width, job->height, std::move(job->rgba), job->ok);
    });
  });
}

void UI_CustomImage::Decoded(uint64_t load, int width, int height, std::vector<uint8_t> rgba, bool ok) {
  if (load != load_) return;
  if (!ok) {
    engine::Log::Error("[UI] Error loading custom image");
    return;
  }
  if (!internalTexture) internalTexture = std::make_shared<engine::Texture2D>(1, 1, false);
  internalTexture->SetPixelData(width, height, std::move(rgba));
  if (engine::ui::RawImage* graphic = img.get()) {
    graphic->SetTexture(internalTexture);
    if (graphic->material) graphic->material->SetMainTexture(internalTexture);
    graphic->SetAllDirty();
  }
  shown_ = true;
  Fade(imgCanvas.get(), 1);
  Fade(loadingCanvas.get(), 0);
}

void UI_CustomImage::CancelPending() {
  if (cancle) {
    auto cancel = std::move(cancle);
    cancle = nullptr;
    cancel();
  }
}

void UI_CustomImage::ResetImg() {
  CancelPending();
  // Whatever of the previous load still arrives is dropped.
  ++load_;
  shown_ = false;
  if (engine::ui::RawImage* graphic = img.get()) graphic->SetEnabled(false);
  Fade(imgCanvas.get(), 0);
  Fade(loadingCanvas.get(), 1);
}

void UI_CustomImage::Activate() {
  gameObject()->SetActive(true);
  if (engine::ui::RawImage* graphic = img.get()) graphic->SetEnabled(false);
}

void UI_CustomImage::DeActivate() {
  gameObject()->SetActive(false);
  CancelPending();
  ++load_;
  shown_ = false;
}

void UI_CustomImage::Fade(CanvasGroup* group, float to) {
  if (!group) return;
  engine::KillTweensOf(group, false);
  engine::ui::TweenFade(group, to, fadeDuration);
}

void UI_CustomImage::VisitFields(engine::Fields& f) {
  f("img", img)("imgCanvas", imgCanvas)("loadingCanvas", loadingCanvas)("fadeDuration", fadeDuration);
}
