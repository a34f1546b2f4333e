/*
 * Creates named interface objects and puts images on them: the stretched variant takes the node
 * the plain one makes and spreads it out, while the two image helpers add a component to the
 * rectangle's own object and colour it.
 */
#include "platform/ui/Build.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Node(const std::string& name, GameObject* parent) {
  GameObject* go = GameObject::Create(name, parent);
  return RectTransform::Of(go);
}

RectTransform* Stretched(const std::string& name, GameObject* parent) {
  RectTransform* rt = Node(name, parent);
  rt->Stretch();
  return rt;
}

Image* Fill(RectTransform* rt, Color c) {
  Image* img = rt->gameObject()->AddComponent<Image>();
  img->SetColor(c);
  return img;
}

TranslucentImage* Frosted(RectTransform* rt, Color c) {
  TranslucentImage* img = rt->gameObject()->AddComponent<TranslucentImage>();
  img->SetColor(c);
  return img;
}

}  // namespace engine::ui
