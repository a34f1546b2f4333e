/*
 * Keeps scene markers findable by type and id. A marker hands itself to the manager in Start, and
 * the manager files it in a vector of groups, each a vector of id and Ref pairs; both levels are
 * searched from the front. A Ref whose marker is gone tests false, so lookups pass over that entry
 * and a new marker may take its place. A function queued for OnMapExit empties the whole registry.
 */
#include "catalogue/ObjectReferences.h"

#include "catalogue/CatalogueComponents.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/Log.h"

namespace Client {

std::string_view ToString(ObjectReferenceType t) {
  switch (t) {
    case ObjectReferenceType::none: return "none";
    case ObjectReferenceType::EntrenceViews: return "EntrenceViews";
    case ObjectReferenceType::Floor: return "Floor";
    case ObjectReferenceType::Content: return "Content";
    case ObjectReferenceType::VideoPanel: return "VideoPanel";
    case ObjectReferenceType::ImagePanel: return "ImagePanel";
    case ObjectReferenceType::EditorDiskSlot: return "EditorDiskSlot";
  }
  return "?";
}

void ObjectReference::Start() {
  // Without a manager the marker simply stays unregistered; nothing here tries again.
  if (auto* manager = C::ReferenceManager()) manager->Register(this);
}

void ReferenceManager::Awake() {
  Base::InstanceManifest::Register(this);
  // Environment bundles name the markers; they load only after the managers exist.
  RegisterCatalogueComponents();
}

void ReferenceManager::Start() {
  // The stored function can outlive this component, so it holds a Ref and tests it instead of
  // keeping a bare this.
  engine::Ref<ReferenceManager> self(this);
  Base::InitManager<Stage>::AddFunction(
      [self] {
        if (self) self->Clear();
      },
      Stage::OnMapExit);
}

void ReferenceManager::Register(ObjectReference* reference) {
  if (!reference) return;
  engine::Log::Info("[REF] <b>" + reference->ID + "</b> registered");
  Group* group = nullptr;
  for (auto& [type, g] : groups_) {
    if (type == reference->Type) group = &g;
  }
  // The pointer into groups_ stays valid because no further group is added before Register
  // returns.
  if (!group) group = &groups_.emplace_back(reference->Type, Group{}).second;
  for (auto& [id, ref] : *group) {
    if (id != reference->ID) continue;
    if (ref) {
      engine::Log::Error("[REF] <b>" + reference->ID + "</b> is already registered in " +
                         std::string(ToString(reference->Type)));
      return;
    }
    ref.Reset(reference);  // the earlier marker is gone; the new one takes its place
    return;
  }
  group->emplace_back(reference->ID, engine::Ref<ObjectReference>(reference));
}

ObjectReference* ReferenceManager::GetReference(ObjectReferenceType group, std::string_view id) {
  const Group* found = nullptr;
  for (const auto& [type, g] : groups_) {
    if (type == group) found = &g;
  }
  if (!found) return nullptr;
  for (const auto& [key, ref] : *found) {
    if (key == id && ref) return ref.get();
  }
  std::string text = "[REF] can't find " + std::string(id) + "\nREGISTERED IDs:\n";
  bool first = true;
  for (const auto& [type, g] : groups_) {
    // Ids of all groups are listed, not just those of the requested one.
    for (const auto& [key, ref] : g) {
      if (!first) text += "\n";
      text += key;
      first = false;
    }
  }
  engine::Log::Info(text);
  return nullptr;
}

void ReferenceManager::Clear() { groups_.clear(); }

}  // namespace Client
