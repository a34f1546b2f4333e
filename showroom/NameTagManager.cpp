/*
 * Makes name tags by copying the template and giving each copy a marker of its own with its kind
 * and name. Car tags go through CreateNametag and are registered by id, which is how they are
 * later found, hidden and shown. Tags for scene markers are made without an id, so only their
 * parent object keeps track of them. RemoveAll clears both sorts, on leaving the map and before
 * the scene tags are made.
 */
#include "showroom/NameTagManager.h"

#include "catalogue/Car.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "showroom/Impostor.h"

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

NameTagObject* NameTagManager::MakeTag(const engine::Vector3& at, const Commons::Client::NameTag* marker,
                                       const std::string& name) {
  const NameTagObject* source = TagTemplate.get();
  if (!source || !marker) {
    engine::Log::Error("[Kyvo] [NameTagManager] no tag template; " + name + " gets no name tag");
    return nullptr;
  }
  engine::GameObject* copy = engine::Object::Instantiate(source->gameObject(), NameTagParent.get());
  copy->name = "NameTag_" + name;
  copy->SetActive(true);
  copy->transform()->SetPosition(at);
  auto* tag = copy->GetComponent<NameTagObject>();
  // The tag's own marker: the kind of the given one, the name given.
  auto* nameTag = engine::GameObject::Create("Marker", copy)->AddComponent<Commons::Client::NameTag>();
  nameTag->Type = marker->Type;
  nameTag->Name = name;
  // NameTagObject::Start reads this marker once for the label and the plate, so it must be set
  // before Start runs.
  tag->NameTag.Reset(nameTag);
  return tag;
}

NameTagObject* NameTagManager::CreateNametag(const engine::Vector3& position, const std::string& name,
                                             const std::string& id, float yPos, Impostor* impostor) {
  // An id whose tag has since been destroyed counts as free, and its entry is overwritten below.
  if (auto it = registry_.find(id); it != registry_.end() && it->second) {
    engine::Log::Error("[Kyvo] [NameTagManager] a name tag for " + id + " exists already; " + name + " gets none");
    return nullptr;
  }
  // With yOffset 0.5 and a yPos of 1.4, a car at height 0 gets its tag at 1.9.
  NameTagObject* tag = MakeTag(position + engine::Vector3(0, yOffset + yPos, 0), MarkerTemplate.get(), name);
  if (!tag) return nullptr;
  tag->gameObject()->name = "NameTag_" + id;
  if (impostor) impostor->SetUI(tag->uiProgressBar.get());
  // The bar starts out transparent, with or without a placeholder to drive it.
  if (auto* bar = tag->uiProgressBar.get()) bar->SetAlpha(0);
  registry_[id] = engine::Ref<NameTagObject>(tag);
  return tag;
}

void NameTagManager::HideNametag(const Client::Car* car) {
  if (car) HideNametag(car->ID());
}

void NameTagManager::HideNametag(const std::string& id) {
  if (NameTagObject* tag = GetNametag(id)) {
    tag->Hide();
    engine::Log::Info("[Kyvo] [NameTagManager] tag of " + id + " hidden");
  }
}

void NameTagManager::ShowNametag() {
  for (auto& [id, ref] : registry_) {
    NameTagObject* tag = ref.get();
    // A tag already at its alpha is left alone, so its fade is not started anew.
    if (tag && (tag->isSuppressed() || tag->alpha() < tag->DefaultAlpha)) tag->Show();
  }
  engine::Log::Info("[Kyvo] [NameTagManager] tags shown");
}

void NameTagManager::CreateSceneNametags() {
  // This drops car tags as well, so any that are wanted must be created after this call.
  RemoveAll();
  for (auto* marker : engine::SceneManager::FindObjectsOfType<Commons::Client::NameTag>(false)) {
    // The markers that name the tags themselves are not places.
    if (marker->GetComponentInParent<NameTagObject>()) continue;
    MakeTag(marker->transform()->position(), marker, marker->Name);
  }
}

// Null means either an unknown id or an entry whose tag is gone.
NameTagObject* NameTagManager::GetNametag(const std::string& id) const {
  auto it = registry_.find(id);
  return it == registry_.end() ? nullptr : it->second.get();
}

void NameTagManager::RemoveAll() {
  // Counts down so that removing a child cannot shift those still to be visited. The second loop
  // reaches registered tags even when no parent is set.
  if (engine::Transform* parent = NameTagParent.get())
    for (int i = parent->childCount() - 1; i >= 0; --i)
      if (engine::Transform* child = parent->GetChild(i)) engine::Object::Destroy(child->gameObject());
  for (auto& [id, tag] : registry_)
    if (NameTagObject* live = tag.get()) engine::Object::Destroy(live->gameObject());
  registry_.clear();
}
