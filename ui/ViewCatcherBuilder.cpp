#include "ui/ViewCatcherBuilder.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/ViewCatcher.h"

namespace ui {

void BuildViewCatcher(engine::GameObject* canvas) {
  engine::GameObject* go = engine::GameObject::Create("3D View", canvas);
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->Stretch();
  go->transform()->SetAsFirstSibling();
  // Invisible, but a raycast target: panels above it take the pointer, the rest reaches it.
  auto* image = go->AddComponent<engine::ui::Image>();
  image->SetColor({0, 0, 0, 0});
  go->AddComponent<::ui::ViewCatcher>();
}

}  // namespace ui
