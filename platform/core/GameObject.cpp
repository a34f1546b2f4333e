/*
 * Creates, activates, copies and destroys game objects, and moves their components through the
 * lifecycle steps. Every change that may start or stop a component (attaching, enabling,
 * activation) ends in UpdateLife, which compares the wanted state with the current one and runs
 * the callbacks for the difference. While an AwakeBatch is open these calls are queued instead,
 * which lets Instantiate finish a whole tree before any of its callbacks run. Destruction takes
 * its own path, which disables, notifies, marks dead and only then frees. Callbacks may change the
 * objects being worked on, so flags are set before the calls. The batch state is global and has no
 * lock.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneEpoch.h"
#include "platform/core/TypeName.h"

namespace engine {

// ---- creation-step batching ----------------------------------------------------------------

namespace {
// Number of open AwakeBatch objects; lifecycle changes are queued while it is above zero.
int batchDepth = 0;
std::vector<Ref<Component>> deferred;
Scene* buildTarget = nullptr;

void FlushDeferred() {
  // Creation steps first (every Awake), then enabling, both in creation order.
  std::vector<Ref<Component>> batch;
  // Swapping leaves the shared queue empty, so a batch opened inside a callback can queue and
  // flush its own entries without disturbing this loop.
  batch.swap(deferred);
  for (auto& ref : batch) {
    Component* c = ref.get();
    // A component that was destroyed while it waited, or whose object is inactive, is skipped. The
    // inactive one gets its turn when RefreshActive switches the object on.
    if (c && c->gameObject() && c->gameObject()->activeInHierarchy()) runtime::UpdateLife(c);
  }
}
}  // namespace

AwakeBatch::AwakeBatch() { ++batchDepth; }
// Only the outermost batch flushes: with two open, closing the inner one lowers the depth to 1 and
// leaves the queue alone.
AwakeBatch::~AwakeBatch() {
  if (--batchDepth == 0) {
    while (!deferred.empty()) FlushDeferred();
  }
}

namespace runtime {
bool BatchOpen() { return batchDepth > 0; }
void DeferLife(Component* c) { deferred.emplace_back(c); }
void SetBuildTarget(Scene* s) { buildTarget = s; }
Scene* BuildTarget() { return buildTarget; }
// Drops queued components without running their callbacks.
void ResetObjects() {
  deferred.clear();
  batchDepth = 0;
  buildTarget = nullptr;
}
}  // namespace runtime

// Brings a component's running state in line with its flags. Calling it again without a change
// does nothing, so callers need not check first, and a component queued twice in a batch is still
// enabled once.
struct LifecycleAccess {
  static void Update(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go || c->destroying_) return;
    if (runtime::BatchOpen()) {
      runtime::DeferLife(c);
      return;
    }
    Ref<Component> self(c);
    if (go->activeInHierarchy_ && !c->awoken_) {
      // Set before the call, so that an Awake which leads back here does not run a second time.
      c->awoken_ = true;
      c->Awake();
      // Awake may have destroyed the component, after which its members must not be touched.
      if (!self) return;
    }
    // Worked out after Awake, because Awake may have disabled the component or deactivated its
    // object.
    bool want = go->activeInHierarchy_ && c->enabled_ && c->awoken_ && !c->destroying_;
    if (want != c->live_) SceneEpoch::Bump();
    if (want && !c->live_) {
      // Set before OnEnable: if OnEnable disables the component, the nested call sees it live and
      // runs the matching OnDisable.
      c->live_ = true;
      runtime::RegisterSteps(c);
      // Start is queued only until it has run once, so enabling the component again later does not
      // repeat it.
      if (!c->started_) runtime::QueueStart(c);
      c->OnEnable();
    } else if (!want && c->live_) {
      c->live_ = false;
      runtime::UnregisterSteps(c);
      runtime::StopRoutinesOf(c);
      c->OnDisable();
    }
  }
  // Switches a component off without looking at its flags. Destruction needs this because Update
  // returns early once destroying_ is set and would skip OnDisable.
  static void Disable(Component* c) {
    if (!c->live_) return;
    SceneEpoch::Bump();
    c->live_ = false;
    runtime::UnregisterSteps(c);
    runtime::StopRoutinesOf(c);
    c->OnDisable();
  }
};

namespace runtime {
void UpdateLife(Component* c) { LifecycleAccess::Update(c); }
}  // namespace runtime

// ---- Component -----------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  runtime::UpdateLife(this);
}

std::string Component::TypeName() const { return SimpleTypeName(typeid(*this)); }

// ---- GameObject ----------------------------------------------------------------------------

GameObject::GameObject(std::string n) { name = std::move(n); }
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  std::unique_ptr<GameObject> owned(new GameObject(name));
  GameObject* go = owned.get();
  auto t = std::make_unique<Transform>();
  go->transform_ = t.get();
  t->gameObject_ = go;
  // The transform takes part in no per-frame step.
  t->steps_ = 0;
  go->components_.push_back(std::move(t));
  // A parent that is being destroyed is not accepted; the new object then becomes a root of the
  // target scene instead of vanishing with that parent.
  if (parent && parent->gameObject() && !parent->gameObject()->destroying_) {
    GameObject* p = parent->gameObject();
    go->parent_ = p;
    go->scene_ = p->scene_;
    // The object joins its owner before it is activated, so callbacks already find it in the
    // hierarchy.
    p->children_.push_back(std::move(owned));
    go->RefreshActive(p->activeInHierarchy_);
  } else {
    Scene* s = SceneManager::TargetSceneForNewObjects();
    go->scene_ = s;
    s->roots_.push_back(std::move(owned));
    go->RefreshActive(true);
  }
  runtime::UpdateLife(go->transform_);
  return go;
}

// The owner and the step mask must be set before UpdateLife, which ignores a component without a
// game object and registers its steps when it goes live.
void GameObject::Attach(std::unique_ptr<Component> c, uint32_t steps) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->steps_ = steps;
  components_.push_back(std::move(c));
  ForgetLookups();
  SceneEpoch::Bump();
  runtime::UpdateLife(raw);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
  if (!c) return nullptr;
  Component* raw = c.get();
  uint32_t steps = raw->StepMask();
  Attach(std::move(c), steps);
  return raw;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the effective active state and passes it down. An object with activeSelf_ false stays
// inactive under an active parent. When the result does not change the walk stops, since nothing
// below depends on anything else from above.
void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroying_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  SceneEpoch::Bump();
  Ref<GameObject> self(this);
  // Callbacks may add components or destroy this object, so the loop uses an index, reads the size
  // each time and checks self before each access.
  for (size_t i = 0; i < components_.size() && self; ++i) runtime::UpdateLife(components_[i].get());
  for (size_t i = 0; self && i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void GameObject::SetScene(Scene* s) {
  scene_ = s;
  for (auto& child : children_) child->SetScene(s);
}

// Searches depth first and returns the first match. An inactive object hides its whole subtree, so
// neither it nor its children are found.
GameObject* GameObject::Find(const std::string& name) {
  std::function<GameObject*(GameObject*)> search = [&](GameObject* g) -> GameObject* {
    if (!g->activeInHierarchy_) return nullptr;
    if (g->name == name) return g;
    for (auto& c : g->children_)
      if (GameObject* f = search(c.get())) return f;
    return nullptr;
  };
  for (Scene* s : SceneManager::GetAllScenes())
    for (GameObject* root : s->GetRootGameObjects())
      if (GameObject* f = search(root)) return f;
  return nullptr;
}

// ---- destruction ---------------------------------------------------------------------------

namespace {

// Lists parents before their children, which is the order in which the destruction callbacks run.
void MarkTree(GameObject* g, std::vector<GameObject*>& order) {
  order.push_back(g);
  for (auto& c : g->childObjects()) MarkTree(c.get(), order);
}

}  // namespace

struct DestroyAccess {
  static void DestroyObject(GameObject* go) {
    if (!go || go->destroying_) return;
    SceneEpoch::Bump();
    std::vector<GameObject*> tree;
    MarkTree(go, tree);
    // The whole tree is flagged before any callback runs, so a callback that destroys an object of
    // this tree returns at once instead of starting a second pass.
    for (GameObject* g : tree) g->destroying_ = true;
    // Disabling, then destruction steps, of every component in the tree.
    for (GameObject* g : tree) {
      for (size_t i = 0; i < g->components_.size(); ++i) LifecycleAccess::Disable(g->components_[i].get());
      g->activeInHierarchy_ = false;
    }
    for (GameObject* g : tree) {
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        c->destroying_ = true;
        g->ForgetLookups();
        // OnDestroy is paired with Awake: a component that was never awake gets neither.
        if (c->awoken_) c->OnDestroy();
      }
    }
    // Nothing is marked dead until every OnDestroy has run, so the callbacks can still reach the
    // rest of the tree.
    for (GameObject* g : tree) {
      for (auto& c : g->components_) c->MarkDead();
      g->MarkDead();
    }
    // Detach from the owner and free the tree.
    std::unique_ptr<GameObject> owned;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == go) {
          // Moved out before the erase, so that the tree is freed at the end of the function and
          // not while the owner's list is being changed.
          owned = std::move(*it);
          list.erase(it);
          return;
        }
      }
    };
    if (go->parent_) take(go->parent_->children_);
    else if (go->scene_) take(go->scene_->roots_);
    // owned frees the tree here (objects not found in an owner were already detached).
  }

  static void DestroyComponent(Component* c) {
    if (!c || c->destroying_) return;
    GameObject* go = c->gameObject_;
    // transform_ is a plain pointer into components_, so removing the transform alone would leave
    // it dangling.
    if (go && c == go->transform_) {
      Log::Error("Destroying the transform component is not allowed; destroy the game object instead");
      return;
    }
    LifecycleAccess::Disable(c);
    SceneEpoch::Bump();
    c->destroying_ = true;
    if (go) go->ForgetLookups();
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
    if (!go) return;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == c) {
        // Keeps the component alive until it has left the list and the lookups are forgotten; it
        // is freed on return.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        go->ForgetLookups();
        return;
      }
    }
  }
};

// Acts at once, unlike Destroy, which queues. Null and already dead objects are ignored. An object
// that is neither a game object nor a component is only marked dead here, not freed.
void Object::DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyAccess::DestroyObject(go);
  } else if (auto* c = dynamic_cast<Component*>(obj)) {
    DestroyAccess::DestroyComponent(c);
  } else {
    obj->MarkDead();
  }
}

void Object::Destroy(Object* obj, float delaySeconds) {
  if (!obj || !obj->IsAlive()) return;
  runtime::QueueDestroy(obj, delaySeconds);
}

// ---- Instantiate ---------------------------------------------------------------------------

namespace {

struct ClonePair {
  const Component* source;
  Component* copy;
};

// Builds the objects and components without their field values, and records each original with its
// copy in remap and pairs. Dead children and components are left out.
GameObject* CloneTree(const GameObject* src, Transform* parent, ObjectRemap& remap, std::vector<ClonePair>& pairs) {
  GameObject* copy = GameObject::Create(src->name, parent);
  copy->layer = src->layer;
  copy->tag = src->tag;
  copy->SetActive(src->activeSelf());
  remap[src] = copy;
  remap[src->transform()] = copy->transform();
  pairs.push_back({src->transform(), copy->transform()});
  for (const auto& c : src->components()) {
    // Create has already made the copy's transform, so adding another would give the object two.
    if (c.get() == src->transform() || !c->IsAlive()) continue;
    std::unique_ptr<Component> made = c->CreateSame();
    if (!made) {
      Log::Warning("Instantiate: component " + c->TypeName() + " on " + src->name +
                   " cannot be copied and was skipped");
      continue;
    }
    // The component has no game object yet, so this only sets the flag and starts nothing.
    made->SetEnabled(c->enabled());
    Component* raw = copy->AddComponent(std::move(made));
    remap[c.get()] = raw;
    pairs.push_back({c.get(), raw});
  }
  for (const auto& child : src->childObjects()) {
    if (child->IsAlive()) CloneTree(child.get(), copy->transform(), remap, pairs);
  }
  return copy;
}

}  // namespace

GameObject* Object::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original || !original->IsAlive()) {
    Log::Error("Instantiate: the object to copy is null or destroyed");
    return nullptr;
  }
  // Declared first and so destroyed last: Awake and OnEnable run after the fields are loaded and
  // the copy has its name and parent. Inside an outer batch they wait until that one closes.
  AwakeBatch batch;
  ObjectRemap remap;
  std::vector<ClonePair> pairs;
  // Cloned without a parent at first. If the parent lay inside the original, the copy would join
  // the children still being walked and be copied in turn.
  GameObject* copy = CloneTree(original, nullptr, remap, pairs);
  // Fields are copied in a second pass, when remap is complete. A component on the root may refer
  // to a child that did not exist yet when that component was made.
  for (const auto& p : pairs) {
    FieldValue saved;
    Fields saver = Fields::Saver(saved);
    const_cast<Component*>(p.source)->VisitFields(saver);
    Fields loader = Fields::Loader(saved, &remap);
    p.copy->VisitFields(loader);
  }
  // Only the root is renamed: "Car" becomes "Car(Clone)", while its children keep their names.
  copy->name = original->name + "(Clone)";
  if (parent) {
    if (worldPositionStays) {
      Vector3 pos = original->transform()->position();
      Quaternion rot = original->transform()->rotation();
      // The world pose is set after the parent, because it has to be expressed relative to the new
      // one. Scale is not adjusted.
      copy->transform()->SetParent(parent, false);
      copy->transform()->SetPositionAndRotation(pos, rot);
    } else {
      copy->transform()->SetParent(parent, false);
    }
  }
  return copy;
}

// ---- field references ----------------------------------------------------------------------

namespace detail {
// Finds the object a reference of the wanted type should hold: the target itself if it fits, else
// its game object, else the first fitting component on that game object. Null means there is none,
// and the loaded reference becomes empty.
Object* ResolveRefTarget(Object* target, const std::type_info& wanted, void* (*cast)(Object*)) {
  if (!target) return nullptr;
  if (cast(target)) return target;
  GameObject* go = dynamic_cast<GameObject*>(target);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
  }
  if (!go) return nullptr;
  if (wanted == typeid(GameObject)) return go;
  for (const auto& c : go->components())
    if (cast(c.get())) return c.get();
  return nullptr;
}
}  // namespace detail

}  // namespace engine
