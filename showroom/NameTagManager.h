#pragma once
// The floating name tags of the cars in the showroom, kept by the car's id. A tag stands above its
// car (yOffset plus the car's own height); tags are removed when the showroom is left. This holds the
// placement and the registry; the tag's panel and its per-frame behaviour are added to it.
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

class Impostor;

class NameTagManager : public engine::Component {
  ENGINE_COMPONENT(NameTagManager)
 public:
  // Scene values.
  engine::Ref<engine::Transform> NameTagParent;
  float yOffset = 0.5f;

  void Awake() override;
  // Registers the removal of every tag for OnMapExit.
  void Start() override;
  void OnDestroy() override;

  // The tag of one car at position + (0, yOffset + yPos, 0). A second tag for an id already taken
  // is an error; the first keeps the id.
  engine::GameObject* CreateNametag(const engine::Vector3& position, const std::string& name, const std::string& id,
                                    float yPos, Impostor* impostor);
  engine::GameObject* GetNametag(const std::string& id) const;
  int Count() const { return static_cast<int>(registry_.size()); }
  void RemoveAll();

  void VisitFields(engine::Fields& f) override { f("NameTagParent", NameTagParent)("yOffset", yOffset); }

 private:
  std::map<std::string, engine::Ref<engine::GameObject>> registry_;
  engine::EventToken mapExitToken_ = 0;
};
