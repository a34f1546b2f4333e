#pragma once
// A showroom's manifest: the environment scene and the objects placed in it, each with a fixed
// placement, a kind and an open list of further components. Also the showroom directory (which
// car models stand in which showroom) and the name-tag kinds of scene markers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"
#include "platform/math/Math.h"

namespace engine {
class GameObject;
}

namespace Client::Models::Objects {

enum class ShowroomType : int32_t { none = 0, Normal = 1, VIP = 2, EKO = 3, ASP = 4 };
enum class ObjectType : int32_t { none = 0, Car = 1 };

std::string_view ToString(ShowroomType t);
std::string_view ToString(ObjectType t);

struct JSONVector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  JSONVector3() = default;
  constexpr JSONVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  JSONVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  operator engine::Vector3() const { return {x, y, z}; }
  bool operator==(const JSONVector3&) const = default;
};

// Base of every component of a showroom object.
class ObjectComponent {
 public:
  virtual ~ObjectComponent() = default;
  // Puts the component's defaults in place.
  virtual void Sanitize() {}

 protected:
  ObjectComponent() = default;
  ObjectComponent(const ObjectComponent&) = default;
  ObjectComponent& operator=(const ObjectComponent&) = default;
};

// World placement: position, Euler angles in degrees (applied z, x, y) and local scale.
class OrientationComponent : public ObjectComponent {
 public:
  JSONVector3 Position;
  JSONVector3 Rotation;
  JSONVector3 Scale;
  // Not part of the document.
  std::function<void()> OnUpdate;

  OrientationComponent() { Sanitize(); }
  OrientationComponent(float px, float py, float pz, float rx, float ry, float rz, float sx, float sy, float sz) {
    Capture(px, py, pz, rx, ry, rz, sx, sy, sz);
  }

  // Captures the object's world position, world Euler angles and local scale.
  explicit OrientationComponent(const engine::GameObject& source) { Capture(source); }

  // Sets the target's world position, world Euler angles and local scale, in that order.
  void PopulateTransform(engine::GameObject& target) const;
  // Takes the values from the object (or the nine values), then invokes OnUpdate if it is set.
  void Capture(const engine::GameObject& source);
  void Capture(float px, float py, float pz, float rx, float ry, float rz, float sx, float sy, float sz);

  void Sanitize() override;
  void ForceUpdate() const {
    if (OnUpdate) OnUpdate();
  }
};

class MetadataComponent : public ObjectComponent {
 public:
  ObjectType objectType = ObjectType::none;  // "ObjectType"

  MetadataComponent() { Sanitize(); }
  explicit MetadataComponent(ObjectType type) : objectType(type) {}
};

class CarComponent : public ObjectComponent {
 public:
  bool IsVipOnly = false;
  bool DownloadImidiate = false;  // true: the real model is placed while the showroom loads
  std::string CurtainTextureID;
  std::string CurtainAssetID;
  std::string HumanName;
  float carYPos = 2.0f;  // name-tag height above the object's position

  CarComponent() { Sanitize(); }
  CarComponent(bool isVipOnly, bool downloadImidiate, std::string curtainTextureID, std::string curtainAssetID,
               std::string humanName, float carYPos_)
      : IsVipOnly(isVipOnly),
        DownloadImidiate(downloadImidiate),
        CurtainTextureID(std::move(curtainTextureID)),
        CurtainAssetID(std::move(curtainAssetID)),
        HumanName(std::move(humanName)),
        carYPos(carYPos_) {}
};

class LabelComponent : public ObjectComponent {
 public:
  std::string Title;
  std::string Text;

  LabelComponent(std::string title, std::string text) : Title(std::move(title)), Text(std::move(text)) {}
  // A title or text that is empty or only white space becomes "none".
  void Sanitize() override;
};

struct ShowroomObject {
  std::string ID;  // content-bundle id; for a car also its model group's key
  OrientationComponent Orientation;
  MetadataComponent Metadata;
  std::vector<std::shared_ptr<ObjectComponent>> Components;

  ShowroomObject() = default;
  ShowroomObject(std::string id, OrientationComponent orientation, MetadataComponent metadata,
                 std::vector<std::shared_ptr<ObjectComponent>> components)
      : ID(std::move(id)),
        Orientation(std::move(orientation)),
        Metadata(std::move(metadata)),
        Components(std::move(components)) {}

  // The first component of exactly type T; later ones of the same type are ignored.
  template <typename T>
  std::shared_ptr<T> FindComponent() const {
    for (const auto& c : Components) {
      const ObjectComponent* p = c.get();
      if (p && typeid(*p) == typeid(T)) return std::static_pointer_cast<T>(c);
    }
    return nullptr;
  }
};

struct ShowroomManifest {
  ShowroomType Type = ShowroomType::none;
  std::string Envrionment;  // content-bundle id of the environment scene
  std::vector<ShowroomObject> Objects;
};

// Reading a manifest (type names honoured). Refusals are logged; `out` changes only on Ok.
engine::json::Status ReadShowroomManifest(std::string_view text, ShowroomManifest& out);
// The record types a manifest may name in "$type".
const engine::json::TypeRegistry& ManifestTypes();

}  // namespace Client::Models::Objects

namespace Client {

struct ShowroomData {
  std::string ShowroomID;
  std::vector<std::string> Assets;  // car-model bundle ids placed in the showroom
};

struct ShowroomDataManifest {
  std::vector<ShowroomData> Showrooms;
};

// Reading the showroom directory (plain settings, no type names).
engine::json::Status ReadShowroomDataManifest(std::string_view text, ShowroomDataManifest& out);

}  // namespace Client

namespace Commons::Client {

enum class NameTagType : int32_t { none = 0, Info = 1, Machine = 2, Teleport = 3 };
std::string_view ToString(NameTagType t);

}  // namespace Commons::Client
