/*
 * Turns showroom manifests and the showroom directory from JSON text into records, and moves
 * placements between those records and scene objects. The Record specialisations tie JSON keys to
 * struct members; the two Read functions hand the text to the JSON reader, which works from those
 * descriptions. Only the manifest read also passes a type registry, because its component list is
 * polymorphic. Each specialisation has to stand before the code that first uses it, so the read
 * functions come after them.
 */
#include "catalogue/Manifest.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Client::Models::Objects {

std::string_view ToString(ShowroomType t) {
  switch (t) {
    case ShowroomType::none: return "none";
    case ShowroomType::Normal: return "Normal";
    case ShowroomType::VIP: return "VIP";
    case ShowroomType::EKO: return "EKO";
    case ShowroomType::ASP: return "ASP";
  }
  // Reached only by a value outside the enumerators, for example 7 cast to ShowroomType. With no
  // default case, a compiler can warn when a new enumerator is left out of the switch.
  return "?";
}

std::string_view ToString(ObjectType t) {
  switch (t) {
    case ObjectType::none: return "none";
    case ObjectType::Car: return "Car";
  }
  return "?";
}

void OrientationComponent::Capture(float px, float py, float pz, float rx, float ry, float rz, float sx, float sy,
                                   float sz) {
  Position = JSONVector3(px, py, pz);
  Rotation = JSONVector3(rx, ry, rz);
  Scale = JSONVector3(sx, sy, sz);
  // Called last, so that an OnUpdate callback sees the complete new placement and never a mix of
  // old and new values.
  ForceUpdate();
}

void OrientationComponent::PopulateTransform(engine::GameObject& target) const {
  engine::Transform* t = target.transform();
  t->SetPosition(Position);
  t->SetEulerAngles(Rotation);
  // Position and rotation are set in world space but scale is local, so under a scaled parent the
  // object's final size also depends on that parent.
  t->SetLocalScale(Scale);
}

void OrientationComponent::Capture(const engine::GameObject& source) {
  const engine::Transform* t = source.transform();
  Position = t->position();
  Rotation = t->eulerAngles();
  Scale = t->localScale();
  ForceUpdate();
}

// Scale needs ones here because a default JSONVector3 is all zeros, which would shrink the object
// to nothing. The default constructor relies on this for its starting values. Unlike Capture, it
// does not invoke OnUpdate.
void OrientationComponent::Sanitize() {
  Position = JSONVector3(0, 0, 0);
  Rotation = JSONVector3(0, 0, 0);
  Scale = JSONVector3(1, 1, 1);
}

namespace {
// An empty string counts as blank, since the loop never runs: "" and " \t" give true, " a" gives
// false.
bool Blank(const std::string& s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}
}  // namespace

// The constructor does not call this, so a label keeps its raw texts until someone does. Title and
// Text are judged separately: a blank title beside the text "Sale" becomes "none" and "Sale".
void LabelComponent::Sanitize() {
  if (Blank(Title)) Title = "none";
  if (Blank(Text)) Text = "none";
}

}  // namespace Client::Models::Objects

namespace engine::json {
using namespace Client::Models::Objects;

template <>
struct Record<JSONVector3> {
  static constexpr std::string_view type = "Client.Models.Objects.JSONVector3";
  static void Describe(Members<JSONVector3>& m) { m("x", &JSONVector3::x)("y", &JSONVector3::y)("z", &JSONVector3::z); }
};

// Has no members to describe; the base has a protected constructor and serves as the declared type
// of the entries in Components.
template <>
struct Record<ObjectComponent> {
  static constexpr std::string_view type = "Client.Models.Objects.ObjectComponent";
};

template <>
struct Record<OrientationComponent> {
  static constexpr std::string_view type = "Client.Models.Objects.OrientationComponent";
  static void Describe(Members<OrientationComponent>& m) {
    m("Position", &OrientationComponent::Position)("Rotation", &OrientationComponent::Rotation)(
        "Scale", &OrientationComponent::Scale);
  }
};

template <>
struct Record<MetadataComponent> {
  static constexpr std::string_view type = "Client.Models.Objects.MetadataComponent";
  // The key starts with a capital while the field does not, as ObjectType is already the name of
  // the enum.
  static void Describe(Members<MetadataComponent>& m) { m("ObjectType", &MetadataComponent::objectType); }
};

template <>
struct Record<CarComponent> {
  static constexpr std::string_view type = "Client.Models.Objects.CarComponent";
  static void Describe(Members<CarComponent>& m) {
    // The quoted names are the keys looked for in the document, so their spelling must stay as it
    // is even if a field is renamed.
    m("IsVipOnly", &CarComponent::IsVipOnly)("DownloadImidiate", &CarComponent::DownloadImidiate)(
        "CurtainTextureID", &CarComponent::CurtainTextureID)("CurtainAssetID", &CarComponent::CurtainAssetID)(
        "HumanName", &CarComponent::HumanName)("carYPos", &CarComponent::carYPos);
  }
};

template <>
struct Record<LabelComponent> {
  static constexpr std::string_view type = "Client.Models.Objects.LabelComponent";
  // LabelComponent has no default constructor, so the empty object to be filled is made here with
  // two empty strings. They are not replaced by "none" at this point.
  static std::shared_ptr<LabelComponent> Make() {
    return std::make_shared<LabelComponent>(std::string(), std::string());
  }
  static void Describe(Members<LabelComponent>& m) {
    m("Title", &LabelComponent::Title)("Text", &LabelComponent::Text);
  }
};

template <>
struct Record<ShowroomObject> {
  static constexpr std::string_view type = "Client.Models.Objects.ShowroomObject";
  static void Describe(Members<ShowroomObject>& m) {
    m("ID", &ShowroomObject::ID)("Orientation", &ShowroomObject::Orientation)("Metadata", &ShowroomObject::Metadata)(
        "Components", &ShowroomObject::Components);
  }
};

template <>
struct Record<ShowroomManifest> {
  static constexpr std::string_view type = "Client.Models.Objects.ShowroomManifest";
  static void Describe(Members<ShowroomManifest>& m) {
    // "Envrionment" is the key as documents carry it; changing the string would leave the
    // environment id unread.
    m("Type", &ShowroomManifest::Type)("Envrionment", &ShowroomManifest::Envrionment)("Objects",
                                                                                      &ShowroomManifest::Objects);
  }
};

template <>
struct Record<Client::ShowroomData> {
  static constexpr std::string_view type = "Client.ShowroomData";
  static void Describe(Members<Client::ShowroomData>& m) {
    m("ShowroomID", &Client::ShowroomData::ShowroomID)("Assets", &Client::ShowroomData::Assets);
  }
};

template <>
struct Record<Client::ShowroomDataManifest> {
  static constexpr std::string_view type = "Client.ShowroomDataManifest";
  static void Describe(Members<Client::ShowroomDataManifest>& m) {
    m("Showrooms", &Client::ShowroomDataManifest::Showrooms);
  }
};

}  // namespace engine::json

namespace Client::Models::Objects {

// Built on the first call and kept for the rest of the run, so the reference and any pointer taken
// from it stay valid; initialising a local static is thread-safe. A new component kind needs both
// a Record specialisation above and an AddDerived line here, which ties it to ObjectComponent so
// it can appear in a Components list.
const engine::json::TypeRegistry& ManifestTypes() {
  static const engine::json::TypeRegistry types = [] {
    engine::json::TypeRegistry t;
    t.Add<ShowroomManifest>()
        .Add<ShowroomObject>()
        .Add<ObjectComponent>()
        .Add<JSONVector3>()
        .AddDerived<ObjectComponent, CarComponent>()
        .AddDerived<ObjectComponent, LabelComponent>()
        .AddDerived<ObjectComponent, MetadataComponent>()
        .AddDerived<ObjectComponent, OrientationComponent>();
    return t;
  }();
  return types;
}

engine::json::Status ReadShowroomManifest(std::string_view text, ShowroomManifest& out) {
  engine::json::Options options;
  options.document = "showroom manifest";
  // Without the registry, the entries of Components could not be told apart as cars, labels or
  // other kinds.
  options.types = &ManifestTypes();
  return engine::json::ReadDocument(text, out, options);
}

}  // namespace Client::Models::Objects

namespace Client {

// Sets no type registry: the directory holds only strings and lists of fixed record types, so
// nothing in it has to be chosen by name.
engine::json::Status ReadShowroomDataManifest(std::string_view text, ShowroomDataManifest& out) {
  engine::json::Options options;
  options.document = "showroom directory";
  return engine::json::ReadDocument(text, out, options);
}

}  // namespace Client

namespace Commons::Client {

std::string_view ToString(NameTagType t) {
  switch (t) {
    case NameTagType::none: return "none";
    case NameTagType::Info: return "Info";
    case NameTagType::Machine: return "Machine";
    case NameTagType::Teleport: return "Teleport";
  }
  // Same fallback as the other ToString functions: a value such as 9 gives "?".
  return "?";
}

}  // namespace Commons::Client
