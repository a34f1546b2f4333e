/*
 * Declares three components that do not call one another. The two tabs register their filling in
 * Initialize and run it before each showing, reading the selection afresh, while the full-screen
 * page is driven through ToggleFullscreen. Scene references are listed in VisitFields; the pending
 * flag and the image pool are run-time state and are not.
 */
#pragma once
// The photo gallery of the selected variant, the entry into its 360-degree interior, the enquiry
// tab's summary, and the gallery's full-screen view.
#include "platform/core/Event.h"
#include "platform/ui/Button.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/CarInfoTag.h"
#include "ui/CustomImage.h"
#include "ui/Pools.h"
#include "ui/Tabs.h"

class GalleryTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(GalleryTab)
 public:
  // Limits how many images one showing takes from the pool; photos after the sixth are ignored.
  static constexpr int kMaxPhotos = 6;
  engine::Ref<UI_CustomImage> imgTemplate;
  engine::Ref<Kit::UI::SnappingScrollAxis> galleryView;
  engine::Ref<engine::Transform> active;
  engine::Ref<engine::Transform> disabled;
  engine::Ref<engine::ui::Button> interiorButton;
  engine::Ref<engine::GameObject> interiorView;
  // Fires after the panorama reports success, once the loading cover has been told to hide; a
  // failed fetch does not fire it.
  engine::Event<> showInteriorUI;
  engine::Ref<engine::GameObject> fullContent;
  engine::Ref<engine::GameObject> noRefContent;
  WidgetPool<UI_CustomImage> imgPool;

  void Initialize() override;
  // Leaves the interior panorama.
  void ExitPanorama();
  // An interior is being fetched (its button takes no second tap meanwhile).
  bool InteriorPending() const { return interiorPending_; }
  void VisitFields(engine::Fields& f) override;

 private:
  void EnterView();
  void ShowInterior(const std::string& media, int offset);
  // True from the request until either callback arrives. ExitPanorama leaves it alone.
  bool interiorPending_ = false;
};

// A variant chosen while this tab is open appears at its next showing, since filling hangs on
// preShow alone.
class InterestedTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(InterestedTab)
 public:
  engine::Ref<CarInfoTag> carInfo;
  engine::Ref<UI_CustomImage> carImage;
  engine::Ref<engine::GameObject> fullContent;
  engine::Ref<engine::GameObject> noRefContent;
  void Initialize() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void SetupView();
};

class FullscreenGallery : public Kit::UI::Page {
  ENGINE_COMPONENT(FullscreenGallery)
 public:
  engine::Ref<engine::Transform> fullscreenTransform;
  engine::Ref<Kit::UI::SnappingScrollAxis> snappingScroll;
  // Where the photo row returns when full screen ends.
  engine::Ref<engine::Transform> viewportTransform;
  engine::Ref<engine::ui::RectTransform> scrollRectTransform;
  engine::Ref<Kit::UI::Page> fullscreenPage;
  engine::Ref<engine::Component> mask;
  bool isFullscreen = false;

  void ToggleFullscreen();
  void VisitFields(engine::Fields& f) override;

 private:
  void ResetView();
};
