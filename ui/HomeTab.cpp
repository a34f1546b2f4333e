/*
 * Shows the selected car with its variants as pages of a row, and repaints the car to match the
 * page. Before each showing SetupView builds the paint list and chooses between the full and the
 * preview content. FullContent settles on a variant, fills the row and starts the scroller a frame
 * later. Page changes then come back through SelectionPageChanged, which displays and selects the
 * variant. pageVariants_ joins the two directions by translating a page number into a position in
 * the group's Car_Data.
 */
#include "ui/HomeTab.h"

#include <algorithm>
#include <string>

#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "ui/UIManager.h"

using Client::Models::Data::CarData;
using Client::Models::Data::CarGroupData;

namespace {
// Points into the UIManager itself, so methods fetch it anew and do not store it.
const CarSelection* Selection() {
  auto* ui = Platform::P::UIManager();
  return ui ? &ui->selection : nullptr;
}
}  // namespace

void HomeTab::Initialize() {
  NavbarTab::Initialize();
  // The scroller is a separate object, so its listener holds a Ref and tests it; preShow and
  // preHide are this tab's own events and capture it directly.
  engine::Ref<HomeTab> self(this);
  if (auto* view = galleryView.get())
    view->pageSelectionChanged.Add([self](int page) {
      if (self) self->SelectionPageChanged(page);
    });
  preShow.Add([this] { SetupView(); });
  preHide.Add([this] { imgPool.DeactivateAll(); });
  imgPool.templateItem = imgTemplate;
  imgPool.parent = content;
  imgPool.disabledParent = disabledContent;
  imgPool.Initialize(20);
  if (auto* colors = colorConfigurator.get())
    colors->OnColorButton.Add([](Kit::UI::ColorConfigButton* button) {
      if (!button) return;
      if (auto* cfg = Platform::P::Configurator()) cfg->SetPaintjob(button->CarMaterial());
    });
}

void HomeTab::SetupView() {
  const CarSelection* sel = Selection();
  if (!sel || !sel->car()) {
    engine::Log::Info("[UI] no car selected");
    return;
  }
  const CarGroupData* group = sel->group();
  // Guards FullContent, which takes the front of Car_Data and so needs a group with at least one
  // variant.
  const bool hasVariants = group && !group->Car_Data.empty();
  if (auto* cfg = Platform::P::Configurator(); cfg && colorConfigurator) {
    std::vector<Client::CarMaterial> available, other;
    cfg->GetMaterials(available, other);
    colorConfigurator->GenerateColors(available, other, hasVariants);
  }
  if (hasVariants) {
    FullContent(*group);
  } else {
    if (previewContent) previewContent->SetActive(true);
    if (fullContent) fullContent->SetActive(false);
  }
}

// Expects a non-empty group and an existing selection; SetupView has checked both.
void HomeTab::FullContent(const CarGroupData& group) {
  if (fullContent) fullContent->SetActive(true);
  if (previewContent) previewContent->SetActive(false);
  const CarSelection* sel = Selection();
  const CarData* variant = sel->variant();
  if (variant) {
    engine::Log::Info("[UI] HOME TAB: variant already set: " + std::string(variant->type_info));
  } else {
    engine::Log::Info("[UI] HOME TAB: auto selecting first variant");
    variant = &group.Car_Data.front();
    sel->Select(variant);
  }
  DisplayVariant(*variant);

  imgPool.DeactivateAll();
  // Cleared together with the images because the two grow in step, one entry per loaded image.
  // Four variants of which the second has no photo give {0, 2, 3}.
  pageVariants_.clear();
  for (size_t i = 0; i < group.Car_Data.size(); ++i) {
    const auto* photo = group.Car_Data[i].MainPhoto();
    if (!photo) continue;
    UI_CustomImage* image = imgPool.Get();
    if (!image) continue;
    image->LoadImg(photo->ID_Thumbnail());
    pageVariants_.push_back(static_cast<int>(i));
  }
  // The page of the selected variant; the first page when that variant has no photo.
  const int position = static_cast<int>(variant - group.Car_Data.data());
  // The position is a pointer difference, so the selected variant must be an element of this
  // group's own vector. With {0, 2, 3}, position 2 is found at index 1 and opens page 1; position
  // 1 is absent and opens page 0.
  const auto at = std::find(pageVariants_.begin(), pageVariants_.end(), position);
  const int page = at == pageVariants_.end() ? 0 : static_cast<int>(at - pageVariants_.begin());
  engine::Ref<HomeTab> self(this);
  WaitOneFrame([self, page] {
    if (self) self->InitializeCarView(page);
  });
}

void HomeTab::InitializeCarView(int index) {
  engine::Log::Info("HOMETAB: car view: " + std::to_string(index));
  if (auto* view = galleryView.get()) view->Init(index);
}

void HomeTab::DisplayVariant(const CarData& variant) {
  if (carName) carName->SetText(variant.FullName());
  if (carInfo) carInfo->SetText(std::string(variant.type_info));
  const CarSelection* sel = Selection();
  Client::Car* car = sel ? sel->car() : nullptr;
  Client::Models::TC_Color color;
  // The texts are already set by now; without a car or a readable colour the paint simply stays as
  // it is.
  if (!car || !variant.ParaseColor(color)) return;
  const Client::CarConfiguration* cfg = car->CarConfiguration.get();
  if (!cfg) return;
  const auto human = Client::Models::TipCarsModels::ToHuman(color);
  // The first material listing exactly this colour wins and ends the search; with no match the car
  // keeps its paint.
  for (const auto& m : cfg->Materials) {
    if (std::find(m.Colors.begin(), m.Colors.end(), human) == m.Colors.end()) continue;
    if (auto* configurator = Platform::P::Configurator()) configurator->SetPaintjob(m);
    return;
  }
}

void HomeTab::SelectionPageChanged(int index) {
  engine::Log::Info("[STATE] variant " + std::to_string(index));
  const CarSelection* sel = Selection();
  const CarGroupData* group = sel ? sel->group() : nullptr;
  // A group implies a selection, so sel can be used below without another test.
  if (!group || index < 0 || index >= static_cast<int>(pageVariants_.size())) return;
  const int position = pageVariants_[static_cast<size_t>(index)];
  // The group may differ from the one the row was built for, so the stored position is checked
  // against its present size. With {0, 2, 3}, page 2 means position 3 and needs at least four
  // variants.
  if (position < 0 || position >= static_cast<int>(group->Car_Data.size())) return;
  const CarData& variant = group->Car_Data[static_cast<size_t>(position)];
  DisplayVariant(variant);
  sel->Select(&variant);
}

void HomeTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("imgTemplate", imgTemplate)("galleryView", galleryView)("carName", carName)("carInfo", carInfo)(
      "colorConfigurator", colorConfigurator)("content", content)("disabledContent", disabledContent)(
      "fullContent", fullContent)("previewContent", previewContent);
}
