/*
 * Keeps one process-wide table from type name to factory, filled with the engine's own components
 * on first use and guarded by its mutex afterwards. Registration, lookup and creation go through
 * the same table, so an application can replace a built-in type by registering its name again.
 */
#include "platform/bundle/ComponentRegistry.h"

#include <map>
#include <mutex>

#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"

namespace engine {

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
};

template <typename T>
void Add(Table& t) {
  t.factories[T::kTypeName] = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
}

Table& Get() {
  // Built once, by the first caller, and never deleted, so the table stays usable while other
  // static objects are destroyed at exit.
  static Table* table = [] {
    auto* t = new Table();
    // The engine's own components.
    Add<MeshFilter>(*t);
    Add<MeshRenderer>(*t);
    Add<Camera>(*t);
    Add<Light>(*t);
    Add<BoxCollider>(*t);
    Add<SphereCollider>(*t);
    Add<MeshCollider>(*t);
    return t;
  }();
  return *table;
}

}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  // An empty factory never enters the table, so Create can call what it finds without a check.
  if (typeName.empty() || !factory) return;
  Table& t = Get();
  std::lock_guard lock(t.mutex);
  t.factories[typeName] = std::move(factory);
}

void ComponentRegistry::Unregister(const std::string& typeName) {
  Table& t = Get();
  std::lock_guard lock(t.mutex);
  t.factories.erase(typeName);
}

bool ComponentRegistry::IsRegistered(const std::string& typeName) {
  Table& t = Get();
  std::lock_guard lock(t.mutex);
  return t.factories.count(typeName) > 0;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
  Factory f;
  {
    Table& t = Get();
    std::lock_guard lock(t.mutex);
    auto it = t.factories.find(typeName);
    if (it == t.factories.end()) return nullptr;
    // Copied so that the factory runs after the lock is released: a component constructor that
    // uses the registry would otherwise block on the mutex its own thread holds.
    f = it->second;
  }
  return f();
}

std::vector<std::string> ComponentRegistry::Names() {
  Table& t = Get();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, _] : t.factories) out.push_back(name);
  return out;
}

}  // namespace engine
