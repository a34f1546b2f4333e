#pragma once
// Photographs of the car: a capture of what the current camera renders (the 3D view without the
// interface), stamped with the showroom's watermark and shown in a preview, then shared or saved
// into the gallery. One picture is held at a time; each capture replaces the previous one.
//
// Reached through the registry as Platform::P::ScreenshotManager(); any panel may call
// TakePhoto(type, preview, nullptr) and then SaveCurrentImage() / ShareCurrentImage(). Each save and
// share logs and raises the written file's path.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Manifest.h"
#include "interaction/CameraScreenshotter.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"

struct Watermark {
  std::shared_ptr<engine::Material> material;
  Client::Models::Objects::ShowroomType type = Client::Models::Objects::ShowroomType::none;
  template <typename F>
  void VisitFields(F& f) {
    f("material", material)("type", type);
  }
};

class ScreenshotManager : public engine::Component {
  ENGINE_COMPONENT(ScreenshotManager)
 public:
  using ShowroomType = Client::Models::Objects::ShowroomType;
  static constexpr const char* kAlbum = "Vellmora";
  static constexpr const char* kShareName = "Image.png";

  std::vector<Watermark> waterMarks;
  engine::Ref<engine::ui::RawImage> currentPreview;
  const std::shared_ptr<engine::Texture2D>& CurrentImage() const { return currentImage_; }

  // A new picture arrived (it is CurrentImage()).
  engine::Event<> OnNewImage;
  // After a save or a share: the path written, empty when nothing was written.
  engine::Event<const std::string&> OnImageSaved;
  engine::Event<const std::string&> OnImageShared;
  const std::string& lastSavedPath() const { return lastSaved_; }

  // Captures through `cam`, or through the current camera set's screenshotter when it is null.
  void TakePhoto(ShowroomType showroomType, engine::ui::RawImage* preview, CameraScreenshotter* cam = nullptr);
  void ShareCurrentImage();
  void ShareCurrentImage_FB() { ShareCurrentImage(); }
  void SaveCurrentImage();

  // The watermark material for a showroom type: its own, else the first; none for an empty list.
  std::shared_ptr<engine::Material> WatermarkFor(ShowroomType type) const;
  // A new random GUID in its 36-character form (version 4).
  static std::string NewGuid();

  void Awake() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void OnImage(std::shared_ptr<engine::Texture2D> image);
  std::shared_ptr<engine::Texture2D> currentImage_;
  std::string lastSaved_;
};
