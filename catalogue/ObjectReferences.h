#pragma once
// Named objects inside environment scenes. Scene authors put an ObjectReference marker on an
// object; when it starts it registers with the ReferenceManager under its group and id. The
// registry is emptied whenever a showroom is left.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Client {

enum class ObjectReferenceType : int32_t {
  none = 0,
  EntrenceViews = 1,
  Floor = 2,
  Content = 3,
  VideoPanel = 4,
  ImagePanel = 5,
  EditorDiskSlot = 6,
};
std::string_view ToString(ObjectReferenceType t);

class ObjectReference : public engine::Component {
  ENGINE_COMPONENT(ObjectReference)
 public:
  ObjectReferenceType Type = ObjectReferenceType::none;
  std::string ID;

  void Start() override;
  void VisitFields(engine::Fields& f) override { f("Type", Type)("ID", ID); }
};

class ReferenceManager : public engine::Component {
  ENGINE_COMPONENT(ReferenceManager)
 public:
  void Awake() override;
  // Empties the registry at every OnMapExit.
  void Start() override;

  // Adds a marker under its group and id. A second marker with the same group and id is refused
  // (reported as an error); the first stays.
  void Register(ObjectReference* reference);
  // The live marker under the group and id, or nullptr. An unknown id in a group that has
  // registrations logs the registered ids.
  ObjectReference* GetReference(ObjectReferenceType group, std::string_view id);
  void Clear();

 private:
  using Group = std::vector<std::pair<std::string, engine::Ref<ObjectReference>>>;
  std::vector<std::pair<ObjectReferenceType, Group>> groups_;  // in order of first registration
};

}  // namespace Client
