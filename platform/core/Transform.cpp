/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * up the parents on each call, with nothing cached. The hierarchy itself lives in the game
 * objects: the parent, or the scene for a root, owns each object through a unique_ptr, so
 * reparenting and reordering move ownership between or within those vectors. Changes to local
 * values and to the parent end in Touch, which stamps the transform and bumps SceneEpoch.
 */
#include "platform/core/Transform.h"

#include <atomic>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneEpoch.h"

namespace engine {
namespace {
uint64_t versionCounter = 1;

std::vector<std::unique_ptr<GameObject>>* OwnerList(GameObject* go);
}  // namespace

struct TransformAccess {
  static std::vector<std::unique_ptr<GameObject>>* Owner(GameObject* go) {
    // A child carries a scene_ as well, so the parent must be tested first; otherwise the search
    // would run through the scene's roots.
    if (go->parent_) return &go->parent_->children_;
    if (go->scene_) return &go->scene_->roots_;
    return nullptr;
  }
};

namespace {
std::vector<std::unique_ptr<GameObject>>* OwnerList(GameObject* go) { return TransformAccess::Owner(go); }
}  // namespace

void Transform::Touch() {
  version_ = ++versionCounter;
  SceneEpoch::Bump();
}

// Takes the highest stamp up to the root, so moving an ancestor also changes this value: own stamp
// 5 under a parent at 9 gives 9. The counter is shared, so touching the child next gives a stamp
// above 9.
uint64_t Transform::version() const {
  uint64_t v = version_;
  for (Transform* p = parent(); p; p = p->parent()) v = std::max(v, p->version_);
  return v;
}

Transform* Transform::parent() const {
  GameObject* go = gameObject();
  return go && go->parentObject() ? go->parentObject()->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject();
  if (!go) return;
  if (newParent == parent()) return;
  // A cycle would make the walks up the parents endless and leave the objects owning each other.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    Log::Error("Cannot make " + go->name + " a child of itself or of one of its children");
    return;
  }
  // Read before relinking, because these are computed through the current parents.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  auto* from = OwnerList(go);
  std::unique_ptr<GameObject> owned;
  if (from) {
    for (auto it = from->begin(); it != from->end(); ++it) {
      if (it->get() == go) {
        // Moving the pointer out first keeps erase from destroying the object.
        owned = std::move(*it);
        from->erase(it);
        break;
      }
    }
  }
  if (!owned) return;
  struct Relink {
    static void Do(GameObject* g, GameObject* p, Scene* s) {
      g->parent_ = p;
      g->SetScene(s);
    }
  };
  if (newParent) {
    GameObject* p = newParent->gameObject();
    Relink::Do(go, p, p->scene());
    p->children_.push_back(std::move(owned));
  } else {
    Scene* s = go->scene() ? go->scene() : SceneManager::TargetSceneForNewObjects();
    Relink::Do(go, nullptr, s);
    s->roots_.push_back(std::move(owned));
  }
  if (worldPositionStays) {
    Transform* p = parent();
    if (p) {
      Quaternion pr = p->rotation();
      localPosition_ = p->InverseTransformPoint(worldPos);
      localRotation_ = (pr.inverse() * worldRot).normalized();
      // Dividing per axis restores the scale: world 6 under a parent of 2 gives local 3. A parent
      // scale of 0 gives 0 instead of a division by zero.
      Vector3 ps = p->lossyScale();
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  Touch();
  // Comes after relinking, since it passes on the new parent's activity; a root counts as having
  // an active parent.
  go->RefreshActive(go->parentObject() ? go->parentObject()->activeInHierarchy() : true);
}

int Transform::childCount() const {
  GameObject* go = gameObject();
  return go ? static_cast<int>(go->childObjects().size()) : 0;
}

Transform* Transform::GetChild(int index) const {
  GameObject* go = gameObject();
  if (!go || index < 0 || index >= static_cast<int>(go->childObjects().size())) return nullptr;
  return go->childObjects()[static_cast<size_t>(index)]->transform();
}

std::vector<Transform*> Transform::children() const {
  std::vector<Transform*> out;
  if (GameObject* go = gameObject())
    for (auto& c : go->childObjects()) out.push_back(c->transform());
  return out;
}

int Transform::GetSiblingIndex() const {
  GameObject* go = gameObject();
  auto* list = go ? OwnerList(go) : nullptr;
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == go) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject* go = gameObject();
  auto* list = go ? OwnerList(go) : nullptr;
  if (!list) return;
  int current = GetSiblingIndex();
  int last = static_cast<int>(list->size()) - 1;
  index = std::clamp(index, 0, last);
  if (index == current) return;
  // The index is the final position, counted after the removal: moving A in A, B, C, D to 2 leaves
  // B, C, D, and inserting at 2 gives B, C, A, D.
  auto owned = std::move((*list)[static_cast<size_t>(current)]);
  list->erase(list->begin() + current);
  list->insert(list->begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Descends one name at a time, taking the first match among siblings without going back: if only
// the second of two children named a holds b, a/b returns null. An empty path returns this
// transform.
Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    Transform* next = nullptr;
    for (Transform* c : at->children())
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent()) t = t->parent();
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // Each parent multiplies from the left, so a point meets the innermost transform first.
  for (Transform* p = parent(); p; p = p->parent())
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

// Multiplies per axis and ignores rotation, so under rotated parents with uneven scale it is only
// an approximation.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(const Vector3& p) {
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(const Quaternion& q) {
  Transform* par = parent();
  localRotation_ = (par ? par->rotation().inverse() * q : q).normalized();
  Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 v = p;
  // Applies scale, rotation and offset per level: with scale 2, no rotation and position (1,0,0),
  // the point (3,0,0) becomes (7,0,0) before the parent takes its turn.
  for (const Transform* t = this; t; t = t->parent())
    v = t->localRotation_ * Vector3::Scale(v, t->localScale_) + t->localPosition_;
  return v;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 dir = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  if (worldSpace) SetPosition(position() + delta);
  else SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& euler, bool worldSpace) {
  Quaternion r = Quaternion::Euler(euler);
  // Multiplying from the left turns about the world axes, from the right about the object's own.
  if (worldSpace) SetRotation(r * rotation());
  else SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Swings the offset from the pivot, then turns the object by the same q: at (1,0,0) around the
  // origin, 180 degrees about Y gives (-1,0,0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

}  // namespace engine
