/*
 * Fills the gallery and enquiry tabs from the variant held in UIManager's selection, and moves the
 * photo row in and out of a full-screen page. Before the gallery shows, EnterView draws images
 * from the pool, lays the row out at the end of the frame and wires the interior button. That
 * button leads to ShowInterior, which puts up the loading cover and asks for the panorama through
 * a callback held in the selection. The pending flag links the two: it is raised before the
 * request and cleared by its outcome. Deferred work holds a Ref to its component and tests it
 * before use.
 */
#include "ui/GalleryTab.h"

#include <algorithm>

#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Layout.h"
#include "ui/CarFigures.h"
#include "ui/UIManager.h"

using Client::Models::Data::CarData;

namespace {
// Null both without a UIManager and without a chosen variant, so callers need one test.
const CarData* SelectedVariant() {
  auto* ui = Platform::P::UIManager();
  return ui ? ui->selection.variant() : nullptr;
}
// The two objects get opposite states from one flag, so they cannot both be switched on here;
// either reference may be unset.
void ShowEither(const engine::Ref<engine::GameObject>& full, const engine::Ref<engine::GameObject>& none,
                bool hasFull) {
  if (full) full->SetActive(hasFull);
  if (none) none->SetActive(!hasFull);
}
}  // namespace

void GalleryTab::Initialize() {
  NavbarTab::Initialize();
  postHide.Add([this] { imgPool.DeactivateAll(); });
  preShow.Add([this] { EnterView(); });
  // The pool gets its template and parents before its own Initialize runs; keep that order.
  imgPool.templateItem = imgTemplate;
  imgPool.parent = active;
  imgPool.disabledParent = disabled;
  imgPool.Initialize(20);
}

void GalleryTab::EnterView() {
  const CarData* v = SelectedVariant();
  ShowEither(fullContent, noRefContent, v != nullptr);
  if (!v) return;
  // Images from an earlier showing are released before new ones are drawn, otherwise two variants'
  // photos would mix in one row.
  imgPool.DeactivateAll();
  // Nine photos give a count of 6, four give 4, and none gives 0, which skips the loop.
  const size_t count = std::min<size_t>(v->photos.size(), kMaxPhotos);
  for (size_t i = 0; i < count; ++i)
    if (UI_CustomImage* image = imgPool.Get()) image->LoadImg(std::string(v->photos[i].ID));
  engine::Ref<GalleryTab> self(this);
  // The images have just been taken from the pool, so measuring waits for the end of the frame.
  // The content is rebuilt first, the scroller then updates its layout, and the jump to the first
  // page comes last because it relies on both.
  WaitForEndOfFrame([self] {
    GalleryTab* g = self.get();
    if (!g || !g->galleryView) return;
    if (auto* rt = g->galleryView->content.get()) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    g->galleryView->UpdateLayout();
    g->galleryView->ForcePage(0);
  });

  Client::Models::Data::Car360 interior;
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  const bool hasInterior = data && data->TryGet360(v->car_id, interior);
  if (interiorView) interiorView->SetActive(hasInterior);
  // The logged count is the capped one, not the number of photos the variant has.
  engine::Log::Info("[UI] gallery: " + std::to_string(count) + " photos, " +
                    (hasInterior ? "an interior" : "no interior"));
  if (!hasInterior || !interiorButton) return;
  // Re-entering the tab during a fetch keeps the button disabled; the outcome callback in
  // ShowInterior enables it again.
  interiorButton->SetInteractable(!interiorPending_);
  // Listeners of an earlier showing go first, or one tap would also ask for the interior of a
  // variant shown before. The new listener copies the name and offset because the local record
  // ends with this method.
  interiorButton->onClick.RemoveAllListeners();
  interiorButton->onClick.AddListener([self, media = interior.Name, offset = interior.Rotace] {
    if (GalleryTab* g = self.get()) g->ShowInterior(media, offset);
  });
}

void GalleryTab::ShowInterior(const std::string& media, int offset) {
  // A second tap while the first interior is on its way fetches nothing more.
  if (interiorPending_) return;
  auto* ui = Platform::P::UIManager();
  // Tested before the flag is raised, so returning here leaves the button usable.
  if (!ui || !ui->selection.ShowPanorama) return;
  // Raised before ShowPanorama is called, so an outcome reported from within that call would clear
  // it and not be overwritten.
  interiorPending_ = true;
  if (interiorButton) interiorButton->SetInteractable(false);
  if (auto* loading = ui->LoadingManager.get())
    loading->ShowLoading(Client::Models::Objects::ShowroomType::Normal, LoadingType::CircularLoop);
  engine::Ref<GalleryTab> self(this);
  // Shared by success and failure. The cover is taken down before the tab is tested, so it goes
  // even when the tab no longer exists. A failure frees the button for another try but does not
  // announce the interior.
  auto done = [self](bool shown) {
    if (auto* u = Platform::P::UIManager())
      if (auto* loading = u->LoadingManager.get()) loading->HideLoading();
    GalleryTab* g = self.get();
    if (!g) return;
    g->interiorPending_ = false;
    if (g->interiorButton) g->interiorButton->SetInteractable(true);
    if (shown) g->showInteriorUI.Invoke();
  };
  ui->selection.ShowPanorama(
      media, offset, [done] { done(true); }, [done] { done(false); });
}

void GalleryTab::ExitPanorama() {
  if (auto* ui = Platform::P::UIManager())
    if (ui->selection.ExitPanorama) ui->selection.ExitPanorama();
}

void GalleryTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("imgTemplate", imgTemplate)("galleryView", galleryView)("active", active)("disabled", disabled)(
      "interiorButton", interiorButton)("interiorView", interiorView)("fullContent", fullContent)("noRefContent",
                                                                                                  noRefContent);
}

void InterestedTab::Initialize() {
  NavbarTab::Initialize();
  preShow.Add([this] { SetupView(); });
}

// Without a variant the method stops after switching to noRefContent, so the lines below can rely
// on a valid pointer.
void InterestedTab::SetupView() {
  const CarData* v = SelectedVariant();
  ShowEither(fullContent, noRefContent, v != nullptr);
  if (!v) return;
  if (carInfo) carInfo->SetText(v->FullName(), CarFigures::WholeNumber(v->price), std::string(v->type_info));
  if (const auto* photo = v->MainPhoto(); photo && carImage) carImage->LoadImg(std::string(photo->ID));
}

void InterestedTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("carInfo", carInfo)("carImage", carImage)("fullContent", fullContent)("noRefContent", noRefContent);
}

// The flag flips first and the branches act on its new value: from false, the first call takes the
// row to the full-screen page and the second brings it back.
void FullscreenGallery::ToggleFullscreen() {
  isFullscreen = !isFullscreen;
  engine::ui::RectTransform* rt = scrollRectTransform.get();
  if (isFullscreen) {
    if (Kit::UI::Page* p = fullscreenPage.get()) p->Show();
    if (rt && fullscreenTransform) {
      rt->SetParent(fullscreenTransform.get(), true);
      // Beneath the backdrop's own controls: the photos cover the whole backdrop, and as its last
      // child they would take the taps meant for the way back.
      rt->transform()->SetAsFirstSibling();
    }
    if (mask) mask->SetEnabled(false);
  } else {
    if (Kit::UI::Page* p = fullscreenPage.get()) p->Hide();
    if (rt && viewportTransform) rt->SetParent(viewportTransform.get(), true);
    if (mask) mask->SetEnabled(true);
  }
  // Comes last because the offsets it clears are relative to the parent the row has just been
  // given.
  ResetView();
}

void FullscreenGallery::ResetView() {
  engine::Log::Info("fullscreen ResetView");
  if (engine::ui::RectTransform* rt = scrollRectTransform.get()) {
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
  }
  if (Kit::UI::Page* p = fullscreenPage.get()) {
    p->RebuildMarkRec();
    p->RebuildImmediateRec();
  }
  RebuildMarkRec();
  RebuildImmediateRec();
  engine::Ref<FullscreenGallery> self(this);
  // The current page is read before the scroller is initialized again and restored afterwards, so
  // someone looking at page 3 is still on page 3 after the switch.
  WaitOneFrame([self] {
    FullscreenGallery* g = self.get();
    if (!g || !g->snappingScroll) return;
    const int page = g->snappingScroll->CurrentIndex();
    g->snappingScroll->Initialize();
    g->snappingScroll->ForcePage(page);
  });
}

void FullscreenGallery::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("fullscreenTransform", fullscreenTransform)("snappingScroll", snappingScroll)(
      "viewportTransform", viewportTransform)("scrollRectTransform", scrollRectTransform)(
      "fullscreenPage", fullscreenPage)("mask", mask)("isFullscreen", isFullscreen);
}
