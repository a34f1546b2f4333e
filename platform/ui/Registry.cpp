/*
 * Builds the table that pairs each listed component type's registered name with a function that
 * creates a fresh instance, so code holding only a name can look up a row and call it.
 */
#include "platform/ui/Registry.h"

#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::ui {

namespace {
// The lambda captures nothing, so it converts to the plain function pointer in ComponentType. Its
// explicit conversion makes the return type the base pointer, as that signature requires.
template <typename T>
ComponentType Entry() {
  return {T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); }};
}
}  // namespace

const std::vector<ComponentType>& ComponentTypes() {
  // Built once on the first call; the returned reference stays valid until static destruction.
  static const std::vector<ComponentType> types = {
      Entry<RectTransform>(),
      Entry<Canvas>(),
      Entry<CanvasGroup>(),
      Entry<Image>(),
      Entry<RawImage>(),
      Entry<Text>(),
      Entry<Mask>(),
      Entry<RectMask2D>(),
      Entry<Button>(),
      Entry<Toggle>(),
      Entry<ToggleGroup>(),
      Entry<Slider>(),
      Entry<InputField>(),
      Entry<ScrollRect>(),
      Entry<HorizontalLayoutGroup>(),
      Entry<VerticalLayoutGroup>(),
      Entry<GridLayoutGroup>(),
      Entry<LayoutElement>(),
      Entry<ContentSizeFitter>(),
      Entry<AspectRatioFitter>(),
      Entry<EventTrigger>(),
      Entry<HorizontalSelector>(),
      Entry<Switch>(),
      Entry<ProgressBar>(),
      Entry<PackSlider>(),
      Entry<UIGradient>(),
      Entry<TranslucentImageSource>(),
      Entry<TranslucentImage>(),
  };
  return types;
}

}  // namespace engine::ui
