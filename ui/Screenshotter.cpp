/*
 * Connects the photo button and the preview page to the screenshot manager. The button only starts
 * a capture through the UI manager; the page listens for OnNewImage and opens itself when the
 * picture is there. Its save and share calls go back to the manager, which owns the picture.
 */
#include "ui/Screenshotter.h"

#include <filesystem>

#include "core/Hub.h"
#include "ui/ScreenshotManager.h"
#include "ui/UIManager.h"

void Screenshotter::TakeScreenshot() {
  if (UIManager* ui = Platform::P::UIManager()) ui->TakeScreenshot(showroomType, preview.get());
}

void Screenshotter::VisitFields(engine::Fields& f) { f("showroomType", showroomType)("preview", preview); }

void ScreenshotPreview::Initialize() {
  Page::Initialize();
  engine::Ref<ScreenshotPreview> self(this);
  // The manager must be registered by now: without it the page never subscribes and does not open
  // for new pictures.
  auto* shots = Base::InstanceManifest::GetInstance<ScreenshotManager>();
  if (!shots) return;
  engine::Ref<ScreenshotManager> manager(shots);
  shots->OnNewImage.Add([self, manager] {
    ScreenshotPreview* p = self.get();
    ScreenshotManager* m = manager.get();
    if (!p || !m || !m->CurrentImage()) return;
    const auto& picture = m->CurrentImage();
    // When the page's image is also the manager's current preview, OnImage has already given it
    // the texture.
    if (p->image && p->image.get() != m->currentPreview.get()) p->image->SetTexture(picture);
    // A picture of 1080 by 1920 gives 0.5625. The height test keeps a zero out of the division.
    if (p->fitter && picture->height() > 0)
      p->fitter->aspectRatio = static_cast<float>(picture->width()) / static_cast<float>(picture->height());
    // Clears the message left by a save of the previous picture.
    if (p->status) p->status->SetText("");
    p->Show();
  });
}

void ScreenshotPreview::Save() {
  ScreenshotManager* m = Platform::P::ScreenshotManager();
  if (!m) return;
  m->SaveCurrentImage();
  if (status) {
    // SaveCurrentImage has finished by this point, so the path is the result to report. The label
    // shows the file name without its folder.
    const std::string& path = m->lastSavedPath();
    status->SetText(path.empty() ? "Obrázek se nepodařilo uložit"
                                 : "Uloženo: " + std::filesystem::path(path).filename().string());
  }
}

void ScreenshotPreview::Share() {
  if (ScreenshotManager* m = Platform::P::ScreenshotManager()) m->ShareCurrentImage();
}

void ScreenshotPreview::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("image", image)("fitter", fitter)("status", status);
}
