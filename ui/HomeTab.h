#pragma once
// The home tab of a selected car: its name and type, a swipeable row of its variants (each shown by
// its main photo) that repaints the car in the variant's colour, and the paint list.
#include <vector>

#include "platform/ui/Text.h"
#include "ui/ColorConfigurator.h"
#include "ui/CustomImage.h"
#include "ui/Pools.h"
#include "ui/SnappingScrollRect.h"
#include "ui/Tabs.h"

namespace Client::Models::Data {
struct CarData;
struct CarGroupData;
}  // namespace Client::Models::Data

class HomeTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(HomeTab)
 public:
  engine::Ref<UI_CustomImage> imgTemplate;
  engine::Ref<Kit::UI::SnappingScrollRect> galleryView;
  engine::Ref<engine::ui::Text> carName;
  engine::Ref<engine::ui::Text> carInfo;
  engine::Ref<Kit::UI::ColorConfigurator> colorConfigurator;
  engine::Ref<engine::Transform> content;
  engine::Ref<engine::Transform> disabledContent;
  engine::Ref<engine::GameObject> fullContent;
  engine::Ref<engine::GameObject> previewContent;
  WidgetPool<UI_CustomImage> imgPool;

  void Initialize() override;
  void InitializeCarView(int index);
  // The variant shown on each page of the row (variants without a main photo have no page).
  const std::vector<int>& PageVariants() const { return pageVariants_; }
  void VisitFields(engine::Fields& f) override;

 private:
  void SetupView();
  void FullContent(const Client::Models::Data::CarGroupData& group);
  void DisplayVariant(const Client::Models::Data::CarData& variant);
  void SelectionPageChanged(int index);
  std::vector<int> pageVariants_;
};
