/*
 * Keeps one map from exact type to registered object, shared by registration and lookup. An entry
 * blocks another registration of its type only while its object lives.
 */
#include "core/Hub.h"

#include <typeindex>
#include <unordered_map>

namespace Base {
namespace {
std::unordered_map<std::type_index, engine::Ref<engine::Object>>& Instances() {
  // Built on first call, so it is ready however early a manager registers.
  static std::unordered_map<std::type_index, engine::Ref<engine::Object>> instances;
  return instances;
}
}  // namespace

void InstanceManifest::Register(engine::Object* instance) {
  if (!instance) return;
  // Dereferencing makes typeid yield the object's runtime class, not engine::Object.
  RegisterAs(typeid(*instance), instance);
}

void InstanceManifest::RegisterAs(const std::type_info& type, engine::Object* instance) {
  std::string name = engine::SimpleTypeName(type);
  auto& map = Instances();
  auto it = map.find(type);
  if (it != map.end() && it->second) {
    engine::Log::Info("[REG] instance of type " + name + " is already registered. Skipping registration.");
    return;
  }
  // A registration whose instance has since been destroyed no longer counts.
  map[type] = engine::Ref<engine::Object>(instance);
  engine::Log::Info("[REG] registering " + name + " ... ");
}

engine::Object* InstanceManifest::Find(const std::type_info& type) {
  auto& map = Instances();
  auto it = map.find(type);
  return it == map.end() ? nullptr : it->second.get();
}

void InstanceManifest::Clear() {
  Instances().clear();
  // Without the new number, an InstancePromise would keep returning its remembered object while
  // that lives.
  ++generation_;
}

}  // namespace Base
