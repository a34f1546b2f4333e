/*
 * Holds the latest photograph and carries it from the camera to the preview, the gallery and the
 * share call. TakePhoto picks a watermark and a camera and asks for a capture; the picture comes
 * back through a callback to OnImage, which stores it, shows it and raises OnNewImage. Saving and
 * sharing work on the stored picture, so they only log a warning until one has arrived.
 */
#include "ui/ScreenshotManager.h"

#include <cstdio>
#include <random>

#include "core/Hub.h"
#include "interaction/CameraSet.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/os/Gallery.h"
#include "platform/render/PngEncode.h"
#include "platform/render/Screen.h"

void ScreenshotManager::Awake() {
  Base::InstanceManifest::Register(this);
  for (const Watermark& w : waterMarks) {
    if (!w.material) continue;
    w.material->SetFloat("_ScreenW", static_cast<float>(engine::Screen::width));
    w.material->SetFloat("_ScreenH", static_cast<float>(engine::Screen::height));
  }
}

std::shared_ptr<engine::Material> ScreenshotManager::WatermarkFor(ShowroomType type) const {
  for (const Watermark& w : waterMarks)
    if (w.type == type) return w.material;
  // No mark of its own: the first; with none listed the picture goes unmarked.
  return waterMarks.empty() ? nullptr : waterMarks.front().material;
}

// The preview is remembered before a camera is looked for, so an attempt that finds no camera
// still changes currentPreview. A null preview is allowed: OnImage then just stores the picture
// and raises the event.
void ScreenshotManager::TakePhoto(ShowroomType showroomType, engine::ui::RawImage* preview, CameraScreenshotter* cam) {
  currentPreview.Reset(preview);
  engine::Log::Info("[UI] taking photo");
  std::shared_ptr<engine::Material> mark = WatermarkFor(showroomType);
  if (!cam) {
    // A current screenshotter of another class fails the cast and ends in the same warning as
    // having none.
    auto* cameras = Base::InstanceManifest::GetInstance<CameraManager>();
    cam = cameras ? dynamic_cast<CameraScreenshotter*>(cameras->CurrentScreenshotter()) : nullptr;
  }
  if (!cam) {
    engine::Log::Warning("[UI] no screenshotter to take the photo with");
    return;
  }
  engine::Log::Info("Current screenshoter " + cam->gameObject()->name);
  // The callback may run after this manager is gone; the Ref then yields null and the picture is
  // dropped.
  engine::Ref<ScreenshotManager> self(this);
  cam->GetImage(
      [self](std::shared_ptr<engine::Texture2D> image) {
        if (ScreenshotManager* m = self.get()) m->OnImage(std::move(image));
      },
      std::move(mark));
}

void ScreenshotManager::OnImage(std::shared_ptr<engine::Texture2D> image) {
  // The previous picture goes; a save or share of it has already encoded its own copy.
  currentImage_ = std::move(image);
  engine::Log::Info("[UI] OnNewImage");
  if (engine::ui::RawImage* preview = currentPreview.get()) {
    preview->SetTexture(currentImage_);
    preview->SetAllDirty();
  }
  // Raised last, because listeners read CurrentImage() and currentPreview and must find the new
  // picture there.
  OnNewImage.Invoke();
}

void ScreenshotManager::SaveCurrentImage() {
  if (!currentImage_) {
    engine::Log::Warning("[UI] no picture to save");
    return;
  }
  const std::vector<uint8_t> png = engine::EncodePNG(*currentImage_);
  const std::string path = engine::os::SaveToGallery(png, kAlbum, NewGuid() + ".png");
  // Stored before the event and also on failure, so lastSavedPath() tells the outcome of this
  // save: an empty path means that nothing was written.
  lastSaved_ = path;
  if (path.empty()) engine::Log::Error("[UI] the picture could not be saved");
  else engine::Log::Info("[UI] picture saved: " + path);
  OnImageSaved.Invoke(path);
}

void ScreenshotManager::ShareCurrentImage() {
  if (!currentImage_) {
    engine::Log::Warning("[UI] no picture to share");
    return;
  }
  // Uses one fixed file name, unlike a save, and leaves lastSavedPath() alone.
  const std::string path = engine::os::SharePicture(engine::EncodePNG(*currentImage_), kShareName);
  if (path.empty()) engine::Log::Error("[UI] the picture could not be shared");
  else engine::Log::Info("[UI] picture shared: " + path);
  OnImageShared.Invoke(path);
}

std::string ScreenshotManager::NewGuid() {
  // Seeded once, on the first call, from two 32-bit draws that fill the low and high halves. The
  // generator is shared without a lock, so calls must not overlap between threads.
  static std::mt19937_64 rng{std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)};
  uint64_t hi = rng(), lo = rng();
  // Replaces the top digit of the third group: a1b2 becomes 41b2. The next line does the same for
  // the top two bits of the fourth: f123 becomes b123.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // the RFC 4122 variant
  // 32 hex digits, 4 hyphens and the closing zero.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

void ScreenshotManager::VisitFields(engine::Fields& f) {
  f("waterMarks", waterMarks)("currentPreview", currentPreview);
}
