/*
 * Turns members into FieldValue trees and back, with the member's static type choosing the
 * conversion at compile time. A Fields object is bound to one record node and one mode; each call
 * of operator() either stores the member under its name or looks that name up and converts the
 * value back. Nested structs and lists recurse through Save and Load, so the tree mirrors the
 * nesting of the members. Loading is lenient: a missing name or a value of an unsuitable kind
 * leaves the member as it was. Object references are remapped and then matched to the member's
 * type on the way in.
 */
#pragma once
// One field declaration per component type: VisitFields(Fields&) names every serialisable member.
// The same declaration copies components (Instantiate), reads them from bundle data and dumps them
// for debugging. Values travel as a small tree of FieldValue.
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace engine {

class GameObject;
class Component;
class Fields;
class Fields;

struct FieldEntry;

// A tagged value: kind says which of the members below counts, and the others keep their defaults.
// Readers must test kind first, because a number of 0 or an empty list looks the same as an unused
// one.
struct FieldValue {
  enum class Kind { Null, Bool, Number, String, List, Record, ObjectRef, AssetRef };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<FieldValue> list;
  std::vector<FieldEntry> record;  // named members, in declaration order
  Ref<Object> object;              // ObjectRef: a game object or a component
  std::shared_ptr<Asset> asset;    // AssetRef

  static FieldValue Bool(bool b);
  static FieldValue Number(double d);
  static FieldValue String(std::string s);
  static FieldValue List();
  static FieldValue Record();
  static FieldValue ObjectRef(Object* o);
  static FieldValue AssetRef(std::shared_ptr<Asset> a);

  const FieldValue* Find(std::string_view key) const;
  void Set(std::string key, FieldValue value);
  // A readable one-line rendering (debug dump).
  std::string Dump() const;
};

struct FieldEntry {
  std::string first;  // member name
  FieldValue second;  // its value
  FieldEntry(std::string name, FieldValue value) : first(std::move(name)), second(std::move(value)) {}
};

// The factories are defined below FieldEntry because creating and destroying a FieldValue needs
// the complete entry type for its record vector.
inline FieldValue FieldValue::Bool(bool b) {
  FieldValue v;
  v.kind = Kind::Bool;
  v.boolean = b;
  return v;
}
inline FieldValue FieldValue::Number(double d) {
  FieldValue v;
  v.kind = Kind::Number;
  v.number = d;
  return v;
}
inline FieldValue FieldValue::String(std::string s) {
  FieldValue v;
  v.kind = Kind::String;
  v.text = std::move(s);
  return v;
}
inline FieldValue FieldValue::List() {
  FieldValue v;
  v.kind = Kind::List;
  return v;
}
inline FieldValue FieldValue::Record() {
  FieldValue v;
  v.kind = Kind::Record;
  return v;
}
inline FieldValue FieldValue::ObjectRef(Object* o) {
  FieldValue v;
  v.kind = Kind::ObjectRef;
  v.object.Reset(o);
  return v;
}
inline FieldValue FieldValue::AssetRef(std::shared_ptr<Asset> a) {
  FieldValue v;
  v.kind = Kind::AssetRef;
  v.asset = std::move(a);
  return v;
}

// Maps objects of a copied tree to their copies while loading; references outside the tree are kept.
using ObjectRemap = std::map<const Object*, Object*>;

namespace detail {
Object* ResolveRefTarget(Object* target, const std::type_info& wanted, void* (*cast)(Object*));
// The void pointer serves as a yes or no answer to "is this object a T"; ResolveRefTarget takes it
// as a plain function pointer and so need not be a template.
template <typename T>
void* CastTo(Object* o) {
  return dynamic_cast<T*>(o);
}
// True for a type that can be visited with a Fields&. This lets a plain struct be a field without
// deriving from Component.
template <typename T, typename = void>
struct HasVisitFields : std::false_type {};
template <typename T>
struct HasVisitFields<T, std::void_t<decltype(std::declval<T&>().VisitFields(std::declval<Fields&>()))>>
    : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

class Fields {
 public:
  enum class Mode { Save, Load };

  // Saving: fills `out` from the visited members.
  static Fields Saver(FieldValue& out) { return Fields(Mode::Save, &out, nullptr); }
  // Loading: assigns visited members from `in`; members absent from `in` keep their values.
  static Fields Loader(const FieldValue& in, const ObjectRemap* remap = nullptr) {
    // The const_cast only lets both modes share one node pointer; in Load mode nothing is written
    // through it.
    return Fields(Mode::Load, const_cast<FieldValue*>(&in), remap);
  }

  Mode mode() const { return mode_; }
  bool saving() const { return mode_ == Mode::Save; }

  // Handles one named member and returns *this, so calls can be chained. The name is the key in
  // both modes: renaming it makes older data miss the member, and using it twice in one record
  // makes the second save replace the first.
  template <typename T>
  Fields& operator()(const char* name, T& member) {
    if (mode_ == Mode::Save) {
      node_->Set(name, Save(member));
    } else if (const FieldValue* v = node_->Find(name)) {
      Load(*v, member);
    }
    return *this;
  }

  template <typename T>
  FieldValue Save(const T& value) {
    using D = std::decay_t<T>;
    // The order of the branches matters: bool is also an arithmetic type, so it must be taken out
    // first to be saved as a Bool rather than as 0 or 1.
    if constexpr (std::is_same_v<D, bool>) {
      return FieldValue::Bool(value);
    } else if constexpr (std::is_enum_v<D>) {
      return FieldValue::Number(static_cast<double>(static_cast<std::underlying_type_t<D>>(value)));
    } else if constexpr (std::is_arithmetic_v<D>) {
      // All numbers travel as double, so integers beyond 2^53 in magnitude can lose their lowest
      // digits.
      return FieldValue::Number(static_cast<double>(value));
    } else if constexpr (std::is_same_v<D, std::string>) {
      return FieldValue::String(value);
    } else if constexpr (std::is_same_v<D, Vector2>) {
      return Numbers({value.x, value.y});
    } else if constexpr (std::is_same_v<D, Vector3>) {
      return Numbers({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<D, Vector4>) {
      return Numbers({value.x, value.y, value.z, value.w});
    } else if constexpr (std::is_same_v<D, Quaternion>) {
      return Numbers({value.x, value.y, value.z, value.w});
    } else if constexpr (std::is_same_v<D, Color>) {
      return Numbers({value.r, value.g, value.b, value.a});
    } else if constexpr (detail::IsRef<D>::value) {
      using E = typename D::element_type;
      E* p = value.get();
      if constexpr (std::is_base_of_v<Object, E>) {
        return FieldValue::ObjectRef(p);
      } else {
        // A reference may also name an interface that does not derive from Object. The
        // dynamic_cast then finds the object that implements it, which is what the tree stores.
        return FieldValue::ObjectRef(p ? dynamic_cast<Object*>(p) : nullptr);
      }
    } else if constexpr (detail::IsShared<D>::value) {
      return FieldValue::AssetRef(std::static_pointer_cast<Asset>(value));
    } else if constexpr (detail::IsVector<D>::value) {
      FieldValue list = FieldValue::List();
      for (const auto& item : value) list.list.push_back(Save(item));
      return list;
    } else if constexpr (detail::HasVisitFields<D>::value) {
      FieldValue rec = FieldValue::Record();
      Fields sub(Mode::Save, &rec, remap_);
      // VisitFields is not const because loading uses it too; in Save mode operator() only reads
      // the members.
      const_cast<D&>(value).VisitFields(sub);
      return rec;
    } else {
      // The condition depends on D, so the assertion fires only when a field of an unsupported
      // type is really used, not whenever the template is parsed.
      static_assert(sizeof(D) == 0, "field type without a declaration");
    }
  }

  // The counterpart of Save, with the same order of branches. Each branch checks the value's kind
  // before it assigns, so a mismatch is skipped without an error. A type added to Save needs its
  // branch here as well.
  template <typename T>
  void Load(const FieldValue& v, T& out) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      // Bools and numbers convert into each other: the number 2 loads into a bool as true, and
      // true loads into an int as 1.
      if (v.kind == FieldValue::Kind::Bool) out = v.boolean;
      else if (v.kind == FieldValue::Kind::Number) out = v.number != 0;
    } else if constexpr (std::is_enum_v<D>) {
      if (v.kind == FieldValue::Kind::Number) out = static_cast<D>(static_cast<std::underlying_type_t<D>>(v.number));
    } else if constexpr (std::is_arithmetic_v<D>) {
      if (v.kind == FieldValue::Kind::Number) out = static_cast<D>(v.number);
      else if (v.kind == FieldValue::Kind::Bool) out = static_cast<D>(v.boolean);
    } else if constexpr (std::is_same_v<D, std::string>) {
      if (v.kind == FieldValue::Kind::String) out = v.text;
    } else if constexpr (std::is_same_v<D, Vector2>) {
      float f[2] = {out.x, out.y};
      ReadNumbers(v, f, 2);
      out = {f[0], f[1]};
    } else if constexpr (std::is_same_v<D, Vector3>) {
      // Starts from the current components so that a short list changes only what it has: loading
      // [1, 2] into (7, 8, 9) gives (1, 2, 9).
      float f[3] = {out.x, out.y, out.z};
      ReadNumbers(v, f, 3);
      out = {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<D, Vector4> || std::is_same_v<D, Quaternion>) {
      float f[4] = {out.x, out.y, out.z, out.w};
      ReadNumbers(v, f, 4);
      out = {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<D, Color>) {
      float f[4] = {out.r, out.g, out.b, out.a};
      ReadNumbers(v, f, 4);
      out = {f[0], f[1], f[2], f[3]};
    } else if constexpr (detail::IsRef<D>::value) {
      using E = typename D::element_type;
      if (v.kind == FieldValue::Kind::Null) {
        out.Reset();
      } else if (v.kind == FieldValue::Kind::ObjectRef) {
        // Remapping comes before the type match, so that a component is searched for on the copied
        // object and not on the original.
        Object* target = Remapped(v.object.get());
        Object* resolved = detail::ResolveRefTarget(target, typeid(E), &detail::CastTo<E>);
        out.Reset(resolved ? dynamic_cast<E*>(resolved) : nullptr);
      }
    } else if constexpr (detail::IsShared<D>::value) {
      using E = typename D::element_type;
      if (v.kind == FieldValue::Kind::Null) out.reset();
      else if (v.kind == FieldValue::Kind::AssetRef) out = std::dynamic_pointer_cast<E>(v.asset);
    } else if constexpr (detail::IsVector<D>::value) {
      if (v.kind != FieldValue::Kind::List) return;
      // The new list is built aside and replaces the old one as a whole. Elements start from their
      // defaults, so one that cannot be loaded keeps its default and not the member's former
      // element.
      D items;
      items.resize(v.list.size());
      for (size_t i = 0; i < v.list.size(); ++i) Load(v.list[i], items[i]);
      out = std::move(items);
    } else if constexpr (detail::HasVisitFields<D>::value) {
      if (v.kind != FieldValue::Kind::Record) return;
      Fields sub(Mode::Load, const_cast<FieldValue*>(&v), remap_);
      out.VisitFields(sub);
    } else {
      static_assert(sizeof(D) == 0, "field type without a declaration");
    }
  }

 private:
  // Saving turns the node into a Record at once, so a type that visits no members still gives an
  // empty record instead of Null.
  Fields(Mode m, FieldValue* node, const ObjectRemap* remap) : mode_(m), node_(node), remap_(remap) {
    if (m == Mode::Save) node_->kind = FieldValue::Kind::Record;
  }
  static FieldValue Numbers(std::initializer_list<float> values) {
    FieldValue list = FieldValue::List();
    for (float f : values) list.list.push_back(FieldValue::Number(f));
    return list;
  }
  static void ReadNumbers(const FieldValue& v, float* out, size_t n) {
    if (v.kind != FieldValue::Kind::List) return;
    // Stops at the shorter of the two lengths: surplus numbers are ignored, and an entry that is
    // not a number leaves its slot unchanged.
    for (size_t i = 0; i < n && i < v.list.size(); ++i) {
      if (v.list[i].kind == FieldValue::Kind::Number) out[i] = static_cast<float>(v.list[i].number);
    }
  }
  // Without a map, or for an object the map does not hold, the reference is returned unchanged.
  Object* Remapped(Object* o) const {
    if (!o || !remap_) return o;
    auto it = remap_->find(o);
    return it == remap_->end() ? o : it->second;
  }

  Mode mode_;
  FieldValue* node_;
  const ObjectRemap* remap_;
};

}  // namespace engine
