#pragma once
// The floating name tags of the showroom, kept by object id. A car's tag stands above it (yOffset
// plus the car's own height) and is copied from the tag template with a copy of the marker
// template naming it; tags are removed when the showroom is left. A selected car's tag is hidden
// until the selection ends.
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "showroom/NameTag.h"
#include "showroom/NameTagObject.h"

namespace Client {
class Car;
}
class Impostor;

class NameTagManager : public engine::Component {
  ENGINE_COMPONENT(NameTagManager)
 public:
  // Scene values.
  engine::Ref<NameTagObject> TagTemplate;
  engine::Ref<Commons::Client::NameTag> MarkerTemplate;  // its Type goes to every tag made from it
  engine::Ref<engine::Transform> NameTagParent;
  float yOffset = 0.5f;

  void Awake() override;
  // Registers the removal of every tag for OnMapExit.
  void Start() override;
  void OnDestroy() override;

  // The tag of one car at position + (0, yOffset + yPos, 0). With a placeholder, the tag's progress
  // bar becomes the placeholder's progress overlay. A second tag for an id already taken is an
  // error; the first keeps the id and nothing is made.
  NameTagObject* CreateNametag(const engine::Vector3& position, const std::string& name, const std::string& id,
                               float yPos, Impostor* impostor);
  // Fades out and keeps hidden the tag of the car (by its id); nothing when it has none.
  void HideNametag(const Client::Car* car);
  void HideNametag(const std::string& id);
  // Brings back every hidden tag and every tag below its DefaultAlpha.
  void ShowNametag();
  // Removes every tag and finds every name-tag marker of the loaded scenes (places, teleports) to
  // make a tag at each, with that marker.
  void CreateSceneNametags();

  NameTagObject* GetNametag(const std::string& id) const;
  int Count() const { return static_cast<int>(registry_.size()); }
  void RemoveAll();

  void VisitFields(engine::Fields& f) override {
    f("TagTemplate", TagTemplate)("MarkerTemplate", MarkerTemplate)("NameTagParent", NameTagParent)("yOffset", yOffset);
  }

 private:
  // A copy of the template at `at`, named by a copy of `marker`; null without a template.
  NameTagObject* MakeTag(const engine::Vector3& at, const Commons::Client::NameTag* marker, const std::string& name);

  std::map<std::string, engine::Ref<NameTagObject>> registry_;
  engine::EventToken mapExitToken_ = 0;
};
