/*
 * Describes the demo showrooms as data and builds a 3D scene bundle from each description.
 * Showrooms() holds the table of rooms with their sizes, car places, portals, views and labels,
 * and StyleFor picks the look from the room's kind. WriteEnvironmentBundle runs an EnvBuilder once
 * per room: it registers the materials, then adds floor, walls, lights and furnishings as nodes of
 * one Bundle, and saves it. Rooms are centred on the origin with the floor at y = 0, the front at
 * negative z and sizes given as full width, depth and height.
 */
#include "tools/contentgen/Environments.h"

#include <cmath>
#include <stdexcept>

#include "tools/contentgen/Bundle.h"
#include "tools/contentgen/Cars.h"
#include "tools/contentgen/Images.h"
#include "tools/contentgen/Materials.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFloorLayer = 8;
constexpr int kTeleportLayer = 10;
constexpr int kPanelLayer = 11;
// Used both as the y of the car places and as the height of the podium cylinders, so a place lies
// exactly on its podium. Change it here and both follow.
constexpr float kPodiumTop = 0.15f;

// The showroom camera's default distance from the point it orbits.
constexpr float kOrbitDistance = 6.0f;

// Lays out one line of places at a common z, turning each by a further step. For the main hall's
// first row, yaw 200 and step -10 give 200, 190, 180, 170 and 160 degrees from left to right.
std::vector<CarPlace> Row(float z, std::vector<float> xs, float yaw, float step) {
  std::vector<CarPlace> out;
  for (size_t i = 0; i < xs.size(); ++i) out.push_back({{xs[i], kPodiumTop, z}, yaw + step * float(i)});
  return out;
}

// Takes the first list by value and extends that copy. The order matters, since podium and spot
// names are numbered by index: in the main hall 0 to 4 are the row at z = -3.5 and 5 to 9 the row
// at z = 5.5.
std::vector<CarPlace> Concat(std::vector<CarPlace> a, const std::vector<CarPlace>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The table is built once and lives until the program ends, so references to its entries stay
// valid; Generate's jobs and EnvBuilder rely on that. Entries are positional, so a new field must
// be added to all rooms in the same place. A portal names its target room by id, and where it also
// names a view, that id must exist in the target room: the EKO hall's way back leads to Entrence_3
// of showroom_main, which stands beside the portal to the EKO hall.
const std::vector<ShowroomSpec>& Showrooms() {
  static const std::vector<ShowroomSpec> rooms = {
      {"showroom_main",
       "Vellmora Praha",
       "env_hall_large",
       ShowroomKind::Normal,
       36,
       24,
       7,
       Concat(Row(-3.5f, {-14, -7, 0, 7, 14}, 200, -10), Row(5.5f, {-14, -7, 0, 7, 14}, 20, -10)),
       {{"Teleport_City", "showroom_city", "", false, "Vellmora City", {-17.4f, 0, 8}, 90},
        {"Teleport_EKO", "showroom_eko", "", false, "EKO hala", {17.4f, 0, 8}, -90},
        {"Teleport_ASP", "showroom_asp", "", false, "Konfigurátor", {0, 0, 11.4f}, 180}},
       {{"Entrence_0", {0, 0, -9.5f}, 0, 1.45f, 1.7f},
        {"Entrence_1", {-14.5f, 0, 9}, 135, 1.45f, 1.7f},
        {"Entrence_2", {15, 0, -9}, -40, 1.25f, 3.5f},
        {"Entrence_3", {14.5f, 0, 9}, -135, 1.45f, 1.7f}},
       {{"Recepce", {9, 2.4f, -9}}, {"Servis a náhradní díly", {-12, 2.8f, 11.2f}}}},
      {"showroom_city",
       "Vellmora City",
       "env_hall_small",
       ShowroomKind::Normal,
       20,
       14,
       5,
       {{{-6, kPodiumTop, -1}, 150},
        {{-1.5f, kPodiumTop, 2.2f}, 200},
        {{3, kPodiumTop, -1.2f}, 160},
        {{7, kPodiumTop, 2.4f}, 220}},
       {{"Teleport_Main", "showroom_main", "Entrence_1", false, "Hlavní hala", {-9.4f, 0, -4}, 90},
        {"Teleport_VIP", "showroom_vip", "", true, "VIP salonek", {9.4f, 0, 4}, -90}},
       {{"Entrence_0", {0, 0, -5.2f}, 0, 1.45f, 1.7f}, {"Entrence_1", {6.5f, 0, -4.5f}, -30, 1.45f, 1.7f}},
       {{"Prodejní místo", {-7.5f, 2.3f, 5.5f}}}},
      {"showroom_eko",
       "EKO hala",
       "env_eko",
       ShowroomKind::EKO,
       24,
       16,
       6,
       {{{-6.5f, kPodiumTop, 1}, 160}, {{0, kPodiumTop, 3}, 180}, {{6.5f, kPodiumTop, 1}, 200}},
       {{"Teleport_Main", "showroom_main", "Entrence_3", false, "Hlavní hala", {-11.4f, 0, -5}, 90}},
       {{"Entrence_0", {0, 0, -6}, 0, 1.45f, 1.7f}},
       {{"Nabíjecí stanice", {10, 2.4f, 6.5f}}}},
      {"showroom_vip",
       "VIP salonek",
       "env_vip",
       ShowroomKind::VIP,
       16,
       12,
       4.5f,
       {{{-3.6f, kPodiumTop, 0.2f}, 150}, {{3.6f, kPodiumTop, 0.2f}, 210}},
       {{"Teleport_City", "showroom_city", "Entrence_1", false, "Vellmora City", {0, 0, -5.4f}, 0}},
       {{"Entrence_0", {0, 0, -3.8f}, 0, 1.5f, 1.6f}},
       {{"VIP salonek", {-6.5f, 2.4f, 4.5f}}}},
      {"showroom_asp",
       "Konfigurátor",
       "env_asp",
       ShowroomKind::ASP,
       16,
       16,
       6.5f,
       {},
       {{"Teleport_Main", "showroom_main", "", false, "Hlavní hala", {-5.0f, 0, -5.0f}, 45}},
       {{"Entrence_0", {0, 0, -6}, 0, 1.4f, 1.6f}},
       {}},
  };
  return rooms;
}

const ShowroomSpec& ShowroomById(const std::string& id) {
  for (const ShowroomSpec& s : Showrooms())
    if (s.id == id) return s;
  // An unknown id is an error rather than a null result, so callers need no check but must expect
  // the exception.
  throw std::out_of_range("no showroom " + id);
}

namespace {

// The facade flag chooses between a glazed front and a solid front wall in Shell(); the colours
// and roughness go into the materials.
struct Style {
  FloorPattern floor;
  float floorTile;
  std::array<float, 3> wall, ceiling, podium, accent;
  float podiumRoughness;
  bool facade;
};

// The initialisers are positional and must follow the field order of Style; the four colours in
// the middle are wall, ceiling, podium and accent.
Style StyleFor(const ShowroomSpec& s) {
  switch (s.kind) {
    case ShowroomKind::EKO:
      return {FloorPattern::Wood,
              4.0f,
              {0.55f, 0.62f, 0.5f},
              {0.85f, 0.85f, 0.8f},
              {0.45f, 0.32f, 0.2f},
              {0.3f, 0.9f, 0.35f},
              0.6f,
              true};
    case ShowroomKind::VIP:
      return {FloorPattern::Marble,
              3.0f,
              {0.08f, 0.07f, 0.07f},
              {0.05f, 0.05f, 0.05f},
              {0.02f, 0.02f, 0.02f},
              {0.95f, 0.7f, 0.3f},
              0.15f,
              false};
    case ShowroomKind::ASP:
      return {FloorPattern::Studio,
              6.0f,
              {0.86f, 0.86f, 0.87f},
              {0.9f, 0.9f, 0.9f},
              {0.2f, 0.2f, 0.22f},
              {0.4f, 0.7f, 1.0f},
              0.3f,
              false};
    // Normal rooms land here, as would any kind added without a case of its own.
    default:
      return {FloorPattern::Concrete,
              4.0f,
              {0.8f, 0.8f, 0.82f},
              {0.92f, 0.92f, 0.92f},
              {0.9f, 0.9f, 0.92f},
              {0.2f, 0.55f, 1.0f},
              0.2f,
              true};
  }
}

// Builds one room and is meant for a single Build call, since the bundle and the node and material
// indices pile up in its members. It keeps a reference to the spec, which must outlive it.
class EnvBuilder {
 public:
  EnvBuilder(const ShowroomSpec& s, Rng rng) : s_(s), style_(StyleFor(s)), rng_(rng), b_("scene", s.environment) {}

  // Materials() has to run first, because the later steps attach the indices it stores. The two
  // nodes come next: furnishings hang under content_, while the entrance views hang directly under
  // root_. The VIP and ASP kinds each add one extra piece before saving.
  void Build(const std::filesystem::path& path) {
    Materials();
    root_ = b_.AddNode(s_.environment);
    content_ = b_.AddNode("CONTENT_0", root_);
    b_.AddComponent(content_, ObjectReference(3, "CONTENT_0"));
    FloorAndPodiums();
    Shell();
    Lights();
    Decor();
    Teleports();
    InfoTags();
    Views();
    if (s_.kind == ShowroomKind::VIP) VideoPanel();
    if (s_.kind == ShowroomKind::ASP) Configurator();
    b_.Save(path);
  }

 private:
  // The object carries two keys that differ only in case: "type" names the component, "Type" holds
  // the number of the reference kind. Keep both spellings.
  static json ObjectReference(int type, const std::string& id) {
    return json{{"type", "ObjectReference"}, {"Type", type}, {"ID", id}};
  }

  void Materials() {
    // Draws from the room's own stream, so the same seed and pattern give the same floor picture.
    const Image tex = DrawFloorTexture(style_.floor, 256, rng_.Next());
    // The base colour is white so that the texture's colours come through unchanged. Marble gets
    // the lower roughness and so looks more polished.
    MaterialDesc floor =
        Surface(s_.environment + "_floor", {1, 1, 1}, style_.floor == FloorPattern::Marble ? 0.12f : 0.35f);
    floor.baseColorTexture = b_.AddTexturePng(s_.environment + "_floor", EncodePng(tex));
    floor_ = b_.AddMaterial(floor);
    wall_ = b_.AddMaterial(Surface(s_.environment + "_wall", style_.wall, 0.8f));
    ceiling_ = b_.AddMaterial(Surface(s_.environment + "_ceiling", style_.ceiling, 0.9f));
    podium_ = b_.AddMaterial(Surface(s_.environment + "_podium", style_.podium, style_.podiumRoughness));
    accent_ = b_.AddMaterial(LightMaterial(s_.environment + "_accent", style_.accent));
    panel_ = b_.AddMaterial(LightMaterial(s_.environment + "_light_panel", {1.0f, 0.98f, 0.94f}));
    glass_ = b_.AddMaterial(GlassMaterial(s_.environment + "_facade_glass", 0.18f));
    metal_ = b_.AddMaterial(Surface(s_.environment + "_metal", {0.3f, 0.31f, 0.33f}, 0.35f, 1.0f));
    wood_ = b_.AddMaterial(Surface(s_.environment + "_wood", {0.45f, 0.3f, 0.18f}, 0.55f));
    leaf_ = b_.AddMaterial(Surface(s_.environment + "_leaves", {0.05f, 0.22f, 0.06f}, 0.7f));
    pot_ = b_.AddMaterial(Surface(s_.environment + "_pot", {0.12f, 0.12f, 0.13f}, 0.5f));
    portal_ = b_.AddMaterial(Unlit(s_.environment + "_portal", {0.35f, 0.7f, 1.0f}));
  }

  void FloorAndPodiums() {
    floorNode_ = b_.AddNode("FLOOR_0", content_);
    b_.AddComponent(floorNode_, ObjectReference(2, "FLOOR_0"));
    const float hw = s_.width / 2, hd = s_.depth / 2;
    // Splits the floor into quarters: q % 2 picks the side in x and q < 2 the front half. In the
    // 36 x 24 hall, q = 0 is centred on (-9, -6), q = 3 on (9, 6), and each is 18 x 12.
    for (int q = 0; q < 4; ++q) {
      const float cx = (q % 2 ? 1.0f : -1.0f) * hw / 2, cz = (q < 2 ? -1.0f : 1.0f) * hd / 2;
      const int n = b_.AddNode("Floor_" + std::to_string(q), floorNode_);
      MeshData plane = PlaneUp({cx, 0, cz}, hw, hd, style_.floorTile);
      b_.SetMesh(n, b_.AddMesh(s_.environment + "_floor_" + std::to_string(q), {{plane, floor_}}));
      // The slab is 0.1 thick and centred at -0.05, so its top is level with the visible floor at
      // y = 0.
      b_.AddComponent(n, json{{"type", "BoxCollider"}, {"center", V3({cx, -0.05f, cz})}, {"size", V3({hw, 0.1f, hd})}});
      b_.SetLayer(n, kFloorLayer);
    }
    // The configurator room has no places; its stand is built in Configurator().
    if (s_.places.empty()) return;
    // One mesh serves all podiums, modelled around the origin and moved by each node. The accent
    // ring is 0.06 wider than the podium and so shows as a glowing edge just above the floor.
    const int podiumMesh =
        b_.AddMesh(s_.environment + "_podium", {{Cylinder({0, kPodiumTop / 2, 0}, 3.0f, kPodiumTop, 48), podium_},
                                                {Cylinder({0, 0.02f, 0}, 3.06f, 0.03f, 48, false), accent_}});
    for (size_t i = 0; i < s_.places.size(); ++i) {
      const int n = b_.AddNode("Podium_" + std::to_string(i), floorNode_);
      // The y of the place is dropped on purpose: the cylinder already rises from 0 to kPodiumTop,
      // and using it would lift the podium by its own height.
      b_.SetTransform(n, {s_.places[i].position.x, 0, s_.places[i].position.z});
      b_.SetMesh(n, podiumMesh);
      b_.AddComponent(n, json{{"type", "BoxCollider"},
                              {"center", V3({0, kPodiumTop / 2, 0})},
                              {"size", V3({6.0f, kPodiumTop, 6.0f})}});
      b_.SetLayer(n, kFloorLayer);
    }
  }

  void Shell() {
    const float hw = s_.width / 2, hd = s_.depth / 2, H = s_.height, t = 0.3f;
    const int shell = b_.AddNode("Shell", content_);
    MeshData walls, ceiling, glass, frames;
    // the room is seen from inside: every wall is a slab just outside the floor
    walls.Append(Box({-hw - t / 2, H / 2, 0}, {t, H, s_.depth + 2 * t}));
    // The side walls are longer than the room by one thickness at each end, which closes the
    // corners. In the 36 wide hall the slab is centred at x = 18.15 and its inner face lies at 18.
    walls.Append(Box({hw + t / 2, H / 2, 0}, {t, H, s_.depth + 2 * t}));
    walls.Append(Box({0, H / 2, hd + t / 2}, {s_.width, H, t}));
    if (style_.facade) {
      // the front is a glass facade with mullions
      walls.Append(Box({0, H - 0.4f, -hd - t / 2}, {s_.width, 0.8f, t}));
      walls.Append(Box({0, 0.15f, -hd - t / 2}, {s_.width, 0.3f, t}));
      glass.Append(Box({0, H / 2, -hd - 0.05f}, {s_.width, H - 1.1f, 0.02f}));
      // The added 0.01 keeps rounding from dropping the last mullion: a 36 wide front gets 13,
      // from x = -18 to 18.
      for (float x = -hw; x <= hw + 0.01f; x += 3.0f) frames.Append(Box({x, H / 2, -hd - 0.05f}, {0.08f, H, 0.12f}));
    } else {
      walls.Append(Box({0, H / 2, -hd - t / 2}, {s_.width, H, t}));
    }
    // Reaches over the tops of the walls on all sides, so no gap is left along the edges.
    ceiling.Append(Box({0, H + t / 2, 0}, {s_.width + 2 * t, t, s_.depth + 2 * t}));
    // skirting and an accent line along the walls
    MeshData accent;
    // The skirting runs along the back wall only; the two strips after it sit on the side walls,
    // 0.9 below the ceiling.
    accent.Append(Box({0, 0.05f, hd - 0.02f}, {s_.width, 0.1f, 0.04f}));
    accent.Append(Box({-hw + 0.02f, H - 0.9f, 0}, {0.04f, 0.06f, s_.depth}));
    accent.Append(Box({hw - 0.02f, H - 0.9f, 0}, {0.04f, 0.06f, s_.depth}));
    std::vector<Primitive> prims = {{walls, wall_}, {ceiling, ceiling_}, {accent, accent_}};
    // Glass and frames are filled in the same branch, so testing one covers both. Rooms without a
    // facade add neither primitive.
    if (!glass.empty()) {
      prims.push_back({frames, metal_});
      prims.push_back({glass, glass_});
    }
    b_.SetMesh(shell, b_.AddMesh(s_.environment + "_shell", prims));
    // columns
    if (s_.width > 20) {
      MeshData cols;
      for (float x : {-hw / 2, hw / 2})
        for (float z : {-hd / 2 + 1.5f, hd / 2 - 1.0f}) cols.Append(Cylinder({x, H / 2, z}, 0.35f, H, 24));
      const int c = b_.AddNode("Columns", content_);
      b_.SetMesh(c, b_.AddMesh(s_.environment + "_columns", {{cols, wall_}}));
    }
  }

  void Lights() {
    const float H = s_.height;
    const int lights = b_.AddNode("Lights", content_);
    // light panels in a grid on the ceiling
    MeshData panels;
    // The grid starts 3 from the walls and repeats every 6. The 36 x 24 hall gets x = -15 to 15
    // and z = -9 to 9, which is 6 x 4 = 24 panels. They hang just below the ceiling so that the
    // faces do not coincide.
    for (float x = -s_.width / 2 + 3; x < s_.width / 2 - 1; x += 6)
      for (float z = -s_.depth / 2 + 3; z < s_.depth / 2 - 1; z += 6)
        panels.Append(Box({x, H - 0.03f, z}, {2.4f, 0.05f, 0.6f}));
    b_.SetMesh(lights, b_.AddMesh(s_.environment + "_light_panels", {{panels, panel_}}));

    const int sun = b_.AddNode("Daylight", lights);
    b_.SetTransform(sun, {0, H, 0}, EulerDegrees(55, 25, 0));
    // The VIP lounge gets an eighth of the usual daylight to keep it dim.
    b_.AddLight(sun, "directional", {1.0f, 0.97f, 0.92f}, s_.kind == ShowroomKind::VIP ? 150.0f : 1200.0f);
    const std::array<float, 3> warm{1.0f, 0.93f, 0.85f};
    // One spot per car place, 0.3 below the ceiling and 0.5 towards the front of the room. The
    // configurator room has no places and therefore no spots; it relies on the panels, daylight
    // and fill lights.
    for (size_t i = 0; i < s_.places.size(); ++i) {
      const Vec3 p = s_.places[i].position;
      const int spot = b_.AddNode("Spot_" + std::to_string(i), lights);
      b_.SetTransform(spot, {p.x, H - 0.3f, p.z - 0.5f}, EulerDegrees(80, 0, 0));
      b_.AddLight(spot, "spot", warm, 12000.0f, 0, 0.35f, 0.6f);
    }
    int k = 0;
    // Fill lights run along the middle of the room every 8 units: a 16 wide room gets two, at x =
    // -4 and 4.
    for (float x = -s_.width / 2 + 4; x < s_.width / 2 - 2; x += 8) {
      const int pt = b_.AddNode("Fill_" + std::to_string(k++), lights);
      b_.SetTransform(pt, {x, H - 0.8f, 0});
      b_.AddLight(pt, "point", {0.95f, 0.97f, 1.0f}, 2500.0f, 18.0f);
    }
  }

  void Decor() {
    const float hw = s_.width / 2, hd = s_.depth / 2;
    const int decor = b_.AddNode("Decor", content_);
    MeshData pots, leaves, woodParts, accentParts;
    // plants in the corners
    for (float x : {-hw + 1.0f, hw - 1.0f})
      for (float z : {-hd + 1.0f, hd - 1.0f}) {
        pots.Append(Cylinder({x, 0.35f, z}, 0.35f, 0.7f, 20));
        leaves.Append(Sphere({x, 1.3f, z}, 0.6f, 14, 8));
        leaves.Append(Sphere({x + 0.2f, 1.8f, z - 0.1f}, 0.4f, 12, 7));
      }
    // reception or lounge furniture
    if (!s_.infoTags.empty()) {
      // The first tag of a room also decides where its counter stands, so reordering the tags in
      // the table moves the furniture. Only x and z are used; the tag itself floats above.
      const Vec3 at = s_.infoTags[0].position;
      woodParts.Append(Box({at.x, 0.55f, at.z}, {3.0f, 1.1f, 0.8f}));
      // Lies on the counter's front face, which is 0.4 from its centre.
      accentParts.Append(Box({at.x, 1.12f, at.z - 0.41f}, {3.0f, 0.04f, 0.02f}));
    }
    // charging posts in the EKO hall
    if (s_.kind == ShowroomKind::EKO)
      for (const CarPlace& p : s_.places) {
        // The post's near side is 3.25 from the car's centre, clear of the podium and its 3.06
        // accent ring.
        woodParts.Append(Box({p.position.x + 3.4f, 0.8f, p.position.z}, {0.3f, 1.6f, 0.25f}));
        accentParts.Append(Box({p.position.x + 3.4f, 1.3f, p.position.z - 0.13f}, {0.2f, 0.25f, 0.02f}));
      }
    std::vector<Primitive> prims = {{pots, pot_}, {leaves, leaf_}};
    // Parts that stayed empty are left out of the mesh. The VIP lounge borrows the dark podium
    // material for its counter.
    if (!woodParts.empty()) prims.push_back({woodParts, s_.kind == ShowroomKind::VIP ? podium_ : wood_});
    if (!accentParts.empty()) prims.push_back({accentParts, accent_});
    b_.SetMesh(decor, b_.AddMesh(s_.environment + "_decor", prims));
  }

  void Teleports() {
    if (s_.teleports.empty()) return;
    const int parent = b_.AddNode("Teleports", content_);
    MeshData frame;
    frame.Append(Box({-1.1f, 1.35f, 0}, {0.15f, 2.7f, 0.2f}));
    frame.Append(Box({1.1f, 1.35f, 0}, {0.15f, 2.7f, 0.2f}));
    frame.Append(Box({0, 2.75f, 0}, {2.35f, 0.15f, 0.2f}));
    // The glow faces local +z, the side that the yaw in the table turns into the room.
    MeshData glow = PanelFacing({0, 1.35f, 0.02f}, 2.05f, 2.6f, {0, 0, 1});
    const int portalMesh = b_.AddMesh(s_.environment + "_portal", {{frame, metal_}, {glow, portal_}});
    const int markMesh =
        b_.AddMesh(s_.environment + "_portal_mark", {{Cylinder({0, 0.01f, 0}, 0.6f, 0.02f, 32), portal_}});
    // Portals share the two meshes and differ only in transform and data.
    for (const TeleportSpec& t : s_.teleports) {
      const int n = b_.AddNode(t.name, parent);
      b_.SetTransform(n, t.position, YawDegrees(t.yaw));
      b_.SetMesh(n, portalMesh);
      b_.SetLayer(n, kTeleportLayer);
      const int mark = b_.AddNode(t.name + "_Mark", n);
      // Puts the mark 1.2 in front of the portal. It is a child node, so it turns with the portal:
      // at yaw 90 it lies towards +x.
      b_.SetTransform(mark, {0, 0, 1.2f});
      b_.SetMesh(mark, markMesh);
      b_.SetLayer(mark, kTeleportLayer);
      b_.AddComponent(mark, json{{"type", "SphereCollider"}, {"center", V3({0, 0, 0})}, {"radius", 0.6f}});
      // Refers to the mark by node, so the mark has to be added first. MainCollider points to the
      // portal's own node, which receives its box collider next.
      b_.AddComponent(n, json{{"type", "Teleport"},
                              {"isInteractable", true},
                              {"selectableChilds", json::array()},
                              {"TargetShowroomID", t.targetShowroom},
                              {"TargetViewID", t.targetView},
                              {"IsVIP", t.isVip},
                              {"MainCollider", NodeRef(n)},
                              {"VRTeleportMark", NodeRef(mark)}});
      b_.AddComponent(n,
                      json{{"type", "BoxCollider"}, {"center", V3({0, 1.35f, 0})}, {"size", V3({2.4f, 2.8f, 0.4f})}});
      const int tag = b_.AddNode(t.name + "_Tag", n);
      // Above the frame, whose top edge is at 2.825.
      b_.SetTransform(tag, {0, 3.2f, 0});
      b_.AddComponent(tag, json{{"type", "NameTag"}, {"Name", t.label}, {"Type", 3}});
    }
  }

  void InfoTags() {
    if (s_.infoTags.empty()) return;
    const int parent = b_.AddNode("NameTags", content_);
    int i = 0;
    for (const InfoTag& t : s_.infoTags) {
      const int n = b_.AddNode("Info_" + std::to_string(i++), parent);
      b_.SetTransform(n, t.position);
      b_.AddComponent(n, json{{"type", "NameTag"}, {"Name", t.name}, {"Type", 1}});
    }
  }

  // A view lists where the visitor stands. The showroom camera orbits the view's marker at its
  // default distance, so the marker stands that far ahead of the visitor, in the direction of view.
  void Views() {
    const int parent = b_.AddNode("EntranceViews", root_);
    for (const ViewSpec& v : s_.views) {
      const int n = b_.AddNode(v.id, parent);
      // The vertical angle is measured from straight up, so its sine gives the level part of the
      // orbit distance. At 1.45 the sine is about 0.993 and the reach about 5.96; at a right angle
      // it would be the full 6.
      const float yaw = v.yaw * kPi / 180.0f, reach = kOrbitDistance * std::sin(v.vertical);
      // The node holds the marker's position, not the visitor's: a visitor at z = -9.5 with yaw 0
      // and vertical 1.45 gets a marker at about z = -3.54.
      b_.SetTransform(n, v.position + Vec3{std::sin(yaw) * reach, 0, std::cos(yaw) * reach}, YawDegrees(v.yaw));
      b_.AddComponent(n, ObjectReference(1, v.id));
      b_.AddComponent(n, json{{"type", "OrientationReference"}, {"vertical", v.vertical}, {"heigth", v.height}});
    }
  }

  // Adds the video wall at the back of the VIP lounge. Everything below the selectable node is in
  // its local space, where +z points into the room after the half turn.
  void VideoPanel() {
    const float z = s_.depth / 2 - 0.2f;
    const int sel = b_.AddNode("VIP_VIDEO_SELECTABLE", content_);
    b_.SetTransform(sel, {0, 0, z}, YawDegrees(180));  // faces into the room
    b_.SetLayer(sel, kPanelLayer);
    b_.AddComponent(sel, ObjectReference(4, "VIP_VIDEO_SELECTABLE"));
    const float centreY = 2.1f;
    // The numbers depend on each other: the entry point lies 4.6 in front of the panel, equal to
    // defaultDistance and inside the scroll limits of 3 to 7, and the level vertical angle, about
    // 1.571, lies inside the yLock range of 1.3 to 1.75.
    b_.AddComponent(
        sel, json{{"type", "Selectable"},
                  {"isInteractable", true},
                  {"selectableChilds", json::array()},
                  {"cameraPreset",
                   {{"name", "vip_video"},
                    {"inertia", 3.0},
                    {"smoothness", 8.0},
                    {"xSensitivity", 0.0},
                    {"ySensitivity", 0.0},
                    {"scrollSmoothness", 0.3},
                    {"scrollSensitivity", 0.0},
                    {"ReceiveInputs", false},
                    {"cameraHeight", 0.0}}},
                  {"camSettings",
                   {{"defaultDistance", 4.6},
                    {"scrollLimits", V2(3.0f, 7.0f)},
                    {"ovalX", 1.0},
                    {"ovalY", 1.0},
                    {"yLock", V2(1.3f, 1.75f)},
                    {"center", V3({0, centreY, 0})},
                    {"horizontal", 0.0},
                    {"vertical", kPi / 2}}},
                  {"exitPoints", json::array()},
                  {"entryPoints",
                   json::array({json{{"horizontal", 0.0}, {"vertical", kPi / 2}, {"position", V3({0, 0, 4.6f})}}})}});
    b_.AddComponent(
        sel, json{{"type", "BoxCollider"}, {"center", V3({0, centreY, 0.1f})}, {"size", V3({5.4f, 3.2f, 0.3f})}});
    MeshData frame = Box({0, centreY, -0.05f}, {5.4f, 3.2f, 0.1f});
    b_.SetMesh(sel, b_.AddMesh("vip_video_frame", {{frame, metal_}}));

    const int screen = b_.AddNode("VIP_VIDEO_MESH", sel);
    // The frame's front face is at z = 0, so this small offset keeps the screen from flickering
    // against it.
    b_.SetTransform(screen, {0, 0, 0.02f});
    // The idle screen is a dark picture; the video's frames take its place, in their own colours.
    Image idle(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) idle.Set(x, y, {0.05f, 0.05f, 0.07f});
    // Unlit and white, so that neither the room's lights nor a tint alters the picture.
    MaterialDesc screenDesc = Unlit("vip_video_screen", {1, 1, 1});
    screenDesc.baseColorTexture = b_.AddTexturePng("vip_video_idle", EncodePng(idle));
    const int screenMat = b_.AddMaterial(screenDesc);
    // 5.0 x 2.8125 is a 16:9 screen, and it leaves a rim of the 5.4 x 3.2 frame visible.
    b_.SetMesh(screen,
               b_.AddMesh("vip_video_screen", {{PanelFacing({0, centreY, 0}, 5.0f, 2.8125f, {0, 0, 1}), screenMat}}));
    b_.AddComponent(screen, ObjectReference(4, "VIP_VIDEO_MESH"));
    // The name in the url is that of the clip Generate writes to the media folder; rename both
    // together.
    b_.AddComponent(screen, json{{"type", "VideoPlayer"},
                                 {"url", "api/cars/media?name=vip_showcase"},
                                 {"isLooping", false},
                                 {"playOnAwake", false}});
  }

  // Builds the turn of the ASP room: a stand, the configurable car on it and a round backdrop.
  void Configurator() {
    const int stand = b_.AddNode("ASP_PODSTAVEC", content_);
    b_.AddComponent(stand, ObjectReference(0, "ASP_PODSTAVEC"));
    const float top = 0.12f;
    b_.SetMesh(stand, b_.AddMesh("asp_stand", {{Cylinder({0, top / 2, 0}, 3.2f, top, 64), podium_},
                                               {Cylinder({0, top + 0.002f, 0}, 3.22f, 0.004f, 64, false), accent_}}));
    b_.AddComponent(stand,
                    json{{"type", "BoxCollider"}, {"center", V3({0, top / 2, 0})}, {"size", V3({6.4f, top, 6.4f})}});
    // The car is a child of the stand, so it moves with it, and its local y equals the stand's
    // height to put the wheels on the surface.
    BuildCar(b_, ConfiguratorCarModel(), stand, {0, top, 0}, 0, true, rng_.Fork("asp_car"));
    // the studio backdrop: a curved wall around the stand, seen from inside
    MeshData cyc = Cylinder({0, s_.height / 2, 0}, s_.width / 2 - 0.5f, s_.height, 64, false);
    // The cylinder's faces point outwards by default; flipping them makes the wall visible from
    // inside. Its radius is 7.5 in the 16 wide room, and the portal at (-5, -5), about 7.07 from
    // the centre, must stay within it.
    cyc.FlipWinding();
    const int backdrop = b_.AddNode("Backdrop", content_);
    b_.SetMesh(backdrop, b_.AddMesh("asp_backdrop", {{cyc, wall_}}));
  }

  const ShowroomSpec& s_;
  Style style_;
  Rng rng_;
  Bundle b_;
  // Indices into the bundle; -1 means not created yet.
  int root_ = -1, content_ = -1, floorNode_ = -1;
  int floor_ = -1, wall_ = -1, ceiling_ = -1, podium_ = -1, accent_ = -1, panel_ = -1, glass_ = -1, metal_ = -1,
      wood_ = -1, leaf_ = -1, pot_ = -1, portal_ = -1;
};

}  // namespace

// The builder is a temporary, so the reference it keeps to the showroom is needed only during this
// call.
void WriteEnvironmentBundle(const ShowroomSpec& showroom, const std::filesystem::path& path, Rng rng) {
  EnvBuilder(showroom, rng).Build(path);
}

}  // namespace contentgen
