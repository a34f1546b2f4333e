#include "showroom/NameTagManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/core/Log.h"
#include "showroom/NameTag.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void NameTagManager::Awake() { Base::InstanceManifest::Register(this); }

void NameTagManager::Start() {
  engine::Ref<NameTagManager> self(this);
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (self) self->RemoveAll();
      },
      Stage::OnMapExit);
}

void NameTagManager::OnDestroy() { Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit); }

engine::GameObject* NameTagManager::CreateNametag(const engine::Vector3& position, const std::string& name,
                                                  const std::string& id, float yPos, Impostor*) {
  if (auto it = registry_.find(id); it != registry_.end() && it->second) {
    engine::Log::Error("[Kyvo] [NameTagManager] a name tag for " + id + " exists already; " + name + " gets none");
    return nullptr;
  }
  engine::GameObject* tag = engine::GameObject::Create("NameTag_" + id, NameTagParent.get());
  tag->transform()->SetPosition(position + engine::Vector3(0, yOffset + yPos, 0));
  auto* marker = tag->AddComponent<Commons::Client::NameTag>();
  marker->Name = name;
  marker->Type = Commons::Client::NameTagType::Machine;
  registry_[id] = engine::Ref<engine::GameObject>(tag);
  return tag;
}

engine::GameObject* NameTagManager::GetNametag(const std::string& id) const {
  auto it = registry_.find(id);
  return it == registry_.end() ? nullptr : it->second.get();
}

void NameTagManager::RemoveAll() {
  if (engine::Transform* parent = NameTagParent.get())
    for (int i = parent->childCount() - 1; i >= 0; --i)
      if (engine::Transform* child = parent->GetChild(i)) engine::Object::Destroy(child->gameObject());
  for (auto& [id, tag] : registry_)
    if (engine::GameObject* live = tag.get()) engine::Object::Destroy(live);
  registry_.clear();
}
