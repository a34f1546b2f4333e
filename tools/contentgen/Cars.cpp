/*
 * Holds the fixed tables of car models and curtains and turns their entries into content bundles.
 * A car starts as a side outline in metres worked out from its style and dimensions, which is
 * extruded and dressed with boxes and cylinders to form body, glass, lights, interior and wheels.
 * BuildCar then adds materials, meshes, nodes and components to the caller's Bundle, passing on
 * the integer index each call returns, so whatever a component refers to must be added before it.
 * Random choices affect the paint jobs alone; the geometry follows from the model. The bundle
 * writers wrap one car or one curtain in a Bundle of its own and save it.
 */
#include "tools/contentgen/Cars.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/contentgen/Materials.h"
#include "tools/contentgen/Vocabulary.h"

namespace contentgen {
namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

// The entries are filled by position, so swapping two neighbouring floats still compiles and
// merely gives a misshapen car. After the style come length, width, height, wheelbase, wheel
// radius and ground clearance in metres, then the signature colour code, the rim colour, its
// metallic value and the spoke count. The table is built on the first call and the returned
// reference stays valid until the program ends.
const std::vector<CarModel>& CarModels() {
  static const std::vector<CarModel> models = {
      {"car_skoda_octavia",
       "Škoda",
       "Octavia",
       "Liftback",
       BodyStyle::Liftback,
       4.69f,
       1.83f,
       1.47f,
       2.69f,
       0.33f,
       0.15f,
       "BBM",
       {0.7f, 0.72f, 0.75f},
       0.9f,
       5,
       489000,
       829000,
       {{"Style 2.0 TDI 110 kW DSG", "TDI", "Nafta", 1968, 110},
        {"Ambition 1.5 TSI 110 kW", "TSI", "Benzin", 1498, 110},
        {"RS 2.0 TSI 180 kW DSG", "RS", "Benzin", 1984, 180},
        {"Scout 2.0 TDI 147 kW 4x4", "4x4", "Nafta", 1968, 147}}},
      {"car_skoda_kodiaq",
       "Škoda",
       "Kodiaq",
       "SUV",
       BodyStyle::Suv,
       4.70f,
       1.88f,
       1.68f,
       2.79f,
       0.36f,
       0.19f,
       "EBM",
       {0.15f, 0.15f, 0.16f},
       0.6f,
       6,
       729000,
       1249000,
       {{"Style 2.0 TDI 147 kW 4x4 DSG", "4x4", "Nafta", 1968, 147},
        {"Sportline 2.0 TSI 140 kW 4x4", "TSI", "Benzin", 1984, 140},
        {"L&K 2.0 TDI 147 kW 4x4 DSG", "L&K", "Nafta", 1968, 147}}},
      {"car_skoda_fabia",
       "Škoda",
       "Fabia",
       "Hatchback",
       BodyStyle::Hatchback,
       4.11f,
       1.78f,
       1.46f,
       2.56f,
       0.31f,
       0.14f,
       "RB",
       {0.75f, 0.75f, 0.78f},
       0.85f,
       10,
       289000,
       459000,
       {{"Ambition 1.0 TSI 70 kW", "TSI", "Benzin", 999, 70},
        {"Style 1.0 TSI 85 kW DSG", "TSI", "Benzin", 999, 85},
        {"Monte Carlo 1.5 TSI 110 kW DSG", "MC", "Benzin", 1498, 110}}},
      {"car_vw_golf",
       "Volkswagen",
       "Golf",
       "Hatchback",
       BodyStyle::Hatchback,
       4.28f,
       1.79f,
       1.46f,
       2.63f,
       0.32f,
       0.14f,
       "WB",
       {0.2f, 0.2f, 0.22f},
       0.7f,
       5,
       459000,
       899000,
       {{"Life 1.5 eTSI 110 kW DSG", "eTSI", "Hybrid", 1498, 110},
        {"GTI 2.0 TSI 180 kW DSG", "GTI", "Benzin", 1984, 180},
        {"eHybrid 1.4 TSI 150 kW", "PHEV", "Hybrid", 1395, 150}}},
      {"car_vw_passat",
       "Volkswagen",
       "Passat",
       "Kombi",
       BodyStyle::Estate,
       4.89f,
       1.85f,
       1.50f,
       2.84f,
       0.34f,
       0.15f,
       "SBM",
       {0.6f, 0.6f, 0.62f},
       0.9f,
       5,
       599000,
       1099000,
       {{"Business 2.0 TDI 110 kW DSG", "TDI", "Nafta", 1968, 110},
        {"Elegance 2.0 TDI 147 kW 4Motion", "4Motion", "Nafta", 1968, 147}}},
      {"car_hyundai_tucson",
       "Hyundai",
       "Tucson",
       "SUV",
       BodyStyle::Suv,
       4.50f,
       1.87f,
       1.65f,
       2.68f,
       0.36f,
       0.18f,
       "GBM",
       {0.5f, 0.5f, 0.52f},
       0.85f,
       6,
       599000,
       999000,
       {{"Smart 1.6 T-GDi 110 kW", "T-GDi", "Benzin", 1598, 110},
        {"Style 1.6 T-GDi HEV 169 kW 4x4", "HEV", "Hybrid", 1598, 169}}},
      {"car_toyota_corolla",
       "Toyota",
       "Corolla",
       "Sedan",
       BodyStyle::Sedan,
       4.63f,
       1.78f,
       1.43f,
       2.70f,
       0.32f,
       0.14f,
       "RBM",
       {0.7f, 0.7f, 0.72f},
       0.9f,
       10,
       529000,
       749000,
       {{"Comfort 1.8 Hybrid 103 kW e-CVT", "Hybrid", "Hybrid", 1798, 103},
        {"Executive 2.0 Hybrid 144 kW e-CVT", "Hybrid", "Hybrid", 1987, 144}}},
      {"car_bmw_x5",
       "BMW",
       "X5",
       "SUV",
       BodyStyle::Suv,
       4.92f,
       2.00f,
       1.75f,
       2.98f,
       0.39f,
       0.21f,
       "CBM",
       {0.1f, 0.1f, 0.11f},
       0.5f,
       7,
       1790000,
       2890000,
       {{"xDrive30d 219 kW M Sport", "xDrive", "Nafta", 2993, 219},
        {"xDrive50e 360 kW", "PHEV", "Hybrid", 2998, 360},
        {"M60i xDrive 390 kW", "M", "Benzin", 4395, 390}}},
      {"car_porsche_911",
       "Porsche",
       "911",
       "Kupé",
       BodyStyle::Coupe,
       4.52f,
       1.85f,
       1.30f,
       2.45f,
       0.35f,
       0.11f,
       "OB",
       {0.85f, 0.85f, 0.87f},
       1.0f,
       5,
       2990000,
       5490000,
       {{"Carrera S 3.0 331 kW PDK", "Carrera S", "Benzin", 2981, 331},
        {"Turbo S 3.7 478 kW PDK", "Turbo S", "Benzin", 3745, 478}}},
      {"car_ford_transit",
       "Ford",
       "Transit Custom",
       "Dodávka",
       BodyStyle::Van,
       5.05f,
       1.99f,
       1.97f,
       2.93f,
       0.35f,
       0.17f,
       "WB",
       {0.3f, 0.3f, 0.32f},
       0.5f,
       6,
       799000,
       1149000,
       {{"Trend 2.0 EcoBlue 100 kW L1H1", "L1H1", "Nafta", 1995, 100},
        {"Limited 2.0 EcoBlue 125 kW L2H1", "L2H1", "Nafta", 1995, 125}}},
  };
  return models;
}

// When BuildCar runs with configurable set, it replaces the model's rim colour, metallic value and
// spoke count with three wheel styles of its own, so those values then have no effect here. The
// trim is electric, hence 0 for the engine capacity before its 250 kW.
const CarModel& ConfiguratorCarModel() {
  static const CarModel model = {"asp_skoda_enyaq",
                                 "Škoda",
                                 "Enyaq Coupé",
                                 "SUV",
                                 BodyStyle::SuvCoupe,
                                 4.65f,
                                 1.88f,
                                 1.62f,
                                 2.77f,
                                 0.37f,
                                 0.18f,
                                 "RCM",
                                 {0.8f, 0.8f, 0.82f},
                                 0.9f,
                                 5,
                                 1190000,
                                 1590000,
                                 {{"RS iV 250 kW 4x4", "RS iV", "Elektro", 0, 250}}};
  return model;
}

// The rim colour is left at zero and so is its metallic value; BuildCar would give such a model
// black, non-metallic rims. The Enyaq Coupé repeats the dimensions, colour code and prices of
// ConfiguratorCarModel, so a change to one of them does not reach the other.
const std::vector<CarModel>& StocklessModels() {
  static const std::vector<CarModel> models = {
      {"",
       "Kia",
       "Ceed",
       "Hatchback",
       BodyStyle::Hatchback,
       4.31f,
       1.80f,
       1.45f,
       2.65f,
       0.32f,
       0.14f,
       "WB",
       {},
       0,
       5,
       389000,
       599000,
       {{"Exclusive 1.5 T-GDi 118 kW DCT", "T-GDi", "Benzin", 1482, 118},
        {"Spin 1.0 T-GDi 74 kW", "T-GDi", "Benzin", 998, 74}}},
      {"",
       "Dacia",
       "Duster",
       "SUV",
       BodyStyle::Suv,
       4.34f,
       1.80f,
       1.69f,
       2.66f,
       0.34f,
       0.21f,
       "OBM",
       {},
       0,
       5,
       339000,
       519000,
       {{"Journey 1.3 TCe 110 kW", "TCe", "Benzin", 1332, 110},
        {"Expression 1.0 ECO-G 74 kW", "LPG", "LPG + benzin", 999, 74}}},
      {"",
       "Renault",
       "Clio",
       "Hatchback",
       BodyStyle::Hatchback,
       4.05f,
       1.80f,
       1.44f,
       2.58f,
       0.31f,
       0.13f,
       "RB",
       {},
       0,
       5,
       319000,
       479000,
       {{"Techno E-Tech 105 kW", "E-Tech", "Hybrid", 1598, 105}}},
      {"",
       "Peugeot",
       "308",
       "Hatchback",
       BodyStyle::Hatchback,
       4.37f,
       1.85f,
       1.44f,
       2.68f,
       0.32f,
       0.14f,
       "EBM",
       {},
       0,
       5,
       499000,
       799000,
       {{"Allure 1.2 PureTech 96 kW EAT8", "PureTech", "Benzin", 1199, 96}}},
      {"",
       "Mercedes-Benz",
       "třída C",
       "Sedan",
       BodyStyle::Sedan,
       4.75f,
       1.82f,
       1.44f,
       2.87f,
       0.34f,
       0.13f,
       "CBM",
       {},
       0,
       5,
       1190000,
       1790000,
       {{"C 220 d 4MATIC 147 kW", "4MATIC", "Nafta", 1993, 147}, {"C 300 e 230 kW", "PHEV", "Hybrid", 1999, 230}}},
      {"",
       "Škoda",
       "Enyaq Coupé",
       "SUV",
       BodyStyle::SuvCoupe,
       4.65f,
       1.88f,
       1.62f,
       2.77f,
       0.37f,
       0.18f,
       "RCM",
       {},
       0,
       5,
       1190000,
       1590000,
       {{"RS iV 250 kW 4x4", "RS iV", "Elektro", 0, 250}, {"Sportline 85 210 kW", "iV", "Elektro", 0, 210}}},
  };
  return models;
}

namespace {

// Side outlines as {z, y} points, with z forward from the middle of the car and y up from the
// ground. Each outline runs from rear to front along its bottom edge and back along its top. The
// floats hold the belt height, where body and glass meet, the front and rear ends of the cabin at
// the belt, the same two ends at the roof, and the z of both axles.
struct Profile {
  std::vector<std::array<float, 2>> lower;
  std::vector<std::array<float, 2>> cabin;
  std::vector<std::array<float, 2>> cargo;  // painted upper part behind the cab (vans)
  float belt, zf, zr, zft, zrt, frontAxle, rearAxle;
};

Profile MakeProfile(const CarModel& m) {
  Profile p;
  const float L2 = m.length / 2, c = m.clearance, H = m.height;
  // These starting values serve any style the switch does not list. A case that leaves beltRatio
  // alone keeps 0.47, as the sedan, liftback, hatchback and estate do.
  float beltRatio = 0.47f;
  float hood = 1.05f, rear = 0.2f, rake = 0.75f, rearRake = 0.25f;
  switch (m.style) {
    case BodyStyle::Sedan:
      hood = 1.15f;
      rear = 0.95f;
      rake = 0.78f;
      rearRake = 0.62f;
      break;
    case BodyStyle::Liftback:
      hood = 1.1f;
      rear = 0.45f;
      rake = 0.8f;
      rearRake = 1.0f;
      break;
    case BodyStyle::Hatchback:
      hood = 0.95f;
      rear = 0.2f;
      rake = 0.75f;
      rearRake = 0.28f;
      break;
    case BodyStyle::Estate:
      hood = 1.05f;
      rear = 0.16f;
      rake = 0.8f;
      rearRake = 0.2f;
      break;
    case BodyStyle::Suv:
      hood = 1.05f;
      rear = 0.18f;
      rake = 0.65f;
      rearRake = 0.22f;
      beltRatio = 0.53f;
      break;
    case BodyStyle::SuvCoupe:
      hood = 1.05f;
      rear = 0.25f;
      rake = 0.7f;
      rearRake = 0.8f;
      beltRatio = 0.52f;
      break;
    case BodyStyle::Coupe:
      hood = 1.25f;
      rear = 0.3f;
      rake = 0.7f;
      rearRake = 1.15f;
      beltRatio = 0.55f;
      break;
    case BodyStyle::Van:
      hood = 0.75f;
      rear = 0.15f;
      rake = 0.6f;
      rearRake = 0.02f;
      beltRatio = 0.42f;
      break;
  }
  // The ratio applies to the height above the clearance, not above the ground. For the Octavia
  // that is 0.15 + 1.32 * 0.47, about 0.77.
  p.belt = c + (H - c) * beltRatio;
  const float b = p.belt;
  p.zf = L2 - hood;
  p.zr = -L2 + rear;
  p.zft = p.zf - rake;
  p.zrt = p.zr + rearRake;
  // The belt edge from zf to zr is also the bottom edge of the cabin outline, or of cabin and
  // cargo together on a van. Moving it in one place alone would open a gap or an overlap between
  // paint and glass.
  p.lower = {{-L2 + 0.08f, c}, {L2 - 0.12f, c}, {L2, c + 0.18f},          {L2 - 0.1f, b - 0.06f},
             {p.zf, b},        {p.zr, b},       {-L2 + 0.06f, b - 0.04f}, {-L2, c + 0.22f}};
  if (m.style == BodyStyle::Van) {
    // Glass ends 0.55 behind the top of the windscreen and the painted cargo part takes over at
    // the same z. For the Transit, zft is 1.175 and the split falls at 0.625. A filled cargo
    // outline is also how BuildCar recognises a van.
    const float split = p.zft - 0.55f;
    p.cabin = {{split, b}, {p.zf, b}, {p.zft, H}, {split, H}};
    p.cargo = {{p.zr, b}, {split, b}, {split, H}, {p.zrt, H}};
  } else {
    p.cabin = {{p.zr, b}, {p.zf, b}, {p.zft, H}, {p.zrt, H}};
  }
  // Half of the length beyond the wheelbase goes in front of the front axle, except on a coupé,
  // where the front gets 40 percent and the axles move forward. The 911 has 2.07 to share: 0.828
  // in front and 1.242 behind, so its axles stand at z = 1.432 and -1.018.
  const float overhang = (m.length - m.wheelbase) * (m.style == BodyStyle::Coupe ? 0.4f : 0.5f);
  p.frontAxle = L2 - overhang;
  p.rearAxle = p.frontAxle - m.wheelbase;
  return p;
}

// Splits triangles by their normal: those facing forward and upward (the windscreen) go to `front`.
void SplitWindscreen(const MeshData& glass, MeshData& sides, MeshData& front) {
  for (size_t i = 0; i + 2 < glass.indices.size(); i += 3) {
    // The first corner's normal decides for the whole triangle, so a triangle is never divided
    // between the two meshes. Taking the Octavia's windscreen as a line rising 0.70 over a run of
    // 0.80, its normal has z of about 0.66 and y of about 0.75 and passes both limits. A level
    // roof has z = 0 and goes to the sides, as does the rear window, whose z is negative.
    const Vec3 n = glass.normals[glass.indices[i]];
    MeshData& dst = (n.z > 0.35f && n.y > 0.1f) ? front : sides;
    // Each triangle gets three vertices of its own, so the two results share no indices with the
    // source or with each other. The base must be read before the corners are pushed.
    const uint32_t base = uint32_t(dst.positions.size());
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = glass.indices[i + size_t(k)];
      dst.positions.push_back(glass.positions[v]);
      dst.normals.push_back(glass.normals[v]);
      dst.uvs.push_back(glass.uvs[v]);
      dst.indices.push_back(base + uint32_t(k));
    }
  }
}

// Turns about the x axis through the origin, carrying +y towards +z. Normals can take the same
// turn as positions because a pure rotation does not stretch them.
void RotateX(MeshData& m, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  auto turn = [&](Vec3 v) { return Vec3{v.x, v.y * c - v.z * s, v.y * s + v.z * c}; };
  for (Vec3& p : m.positions) p = turn(p);
  for (Vec3& n : m.normals) n = turn(n);
}

struct WheelStyle {
  std::string name;
  std::array<float, 3> rim;
  float metallic;
  int spokes;
  float rimRatio;  // rim radius over tyre radius
};

// Builds a wheel centred on the origin with its axle along x, ready to be shared by several nodes.
// Rim and brake materials are added anew on each call under names made from the mesh name, while
// the tyre material comes from the caller and is shared.
int AddWheelMesh(Bundle& b, const std::string& name, float r, float tw, const WheelStyle& ws, int tyreMat) {
  const int rimMat = b.AddMaterial(RimMaterial(name + "_rim", ws.rim, ws.metallic, 0.25f));
  // Ring and tube radii add up to r, so the tyre's outer edge lies exactly at the wheel radius.
  // The tube is 0.44 r wide, and the scale along x brings that to tw: with r = 0.33 and tw = 0.22
  // the factor is about 1.52.
  MeshData tyre = TorusX({0, 0, 0}, r * 0.78f, r * 0.22f, 32, 10);
  tyre.Scale({tw / (r * 0.44f), 1, 1});
  // The tyre's inner edge lies at 0.56 r, so a rimRatio above about 0.572 is needed for the rim to
  // reach into it and leave no ring-shaped gap. The smallest in use, 0.6, gives 0.588 r.
  MeshData rim = CylinderX({0, 0, 0}, r * ws.rimRatio * 0.98f, tw * 0.55f, 28);
  for (int i = 0; i < ws.spokes; ++i) {
    // A spoke reaches from 0.05 to 0.85 of the rim radius. Widths grow from rim (0.55 tw) to
    // spokes (0.62 tw) to hub (0.66 tw), so each stands out from the one before instead of sharing
    // a face with it.
    MeshData spoke = Box({0, r * ws.rimRatio * 0.45f, 0}, {tw * 0.62f, r * ws.rimRatio * 0.8f, 0.045f});
    // The spoke is turned while it is still a separate mesh, since RotateX turns everything in the
    // mesh about the axle. Five spokes land 72 degrees apart.
    RotateX(spoke, 2 * kPi * float(i) / float(ws.spokes));
    rim.Append(spoke);
  }
  MeshData hub = CylinderX({0, 0, 0}, r * 0.16f, tw * 0.66f, 16);
  MeshData disc = CylinderX({0, 0, 0}, r * ws.rimRatio * 0.82f, tw * 0.18f, 24);
  const int discMat = b.AddMaterial(RimMaterial(name + "_brake", {0.35f, 0.35f, 0.36f}, 1.0f, 0.45f));
  return b.AddMesh(name, {{tyre, tyreMat}, {rim, rimMat}, {hub, rimMat}, {disc, discMat}});
}

// One paint the car can wear. Its position in the list returned by PaintJobs is also its position
// in BuildCar's paintMats and in the "Materials" list of the component.
struct PaintJob {
  std::string humanName;
  std::array<float, 3> rgb;
  PaintFinish finish;
  std::vector<int> colors;  // colour values the job stands for
};

// Changes the first letter only. An empty string, or one starting with a non-ASCII letter outside
// the map, comes back unchanged.
std::string Capitalised(const std::string& s) {
  // Czech display names start with an ASCII letter or with a two-byte UTF-8 letter we can map.
  static const std::map<std::string, std::string> upper = {{"č", "Č"}, {"š", "Š"}, {"ž", "Ž"}, {"ř", "Ř"}};
  if (s.empty()) return s;
  // This test also keeps the argument of std::toupper non-negative, which that function requires
  // of a plain char.
  if (static_cast<unsigned char>(s[0]) < 0x80) return std::string(1, char(std::toupper(s[0]))) + s.substr(1);
  const auto it = upper.find(s.substr(0, 2));
  return it == upper.end() ? s : it->second + s.substr(2);
}

// Paint jobs covering every stock colour exactly once: one job per colour family and finish, with
// some families split into one job per shade, and sometimes an extra matte job for no stock colour.
std::vector<PaintJob> PaintJobs(const CarModel& model, Rng rng) {
  std::vector<PaintJob> jobs;
  // Maps a family and its finish to an index into jobs. The indices hold only while jobs is
  // appended to, which is why the signature job is moved to the front after the loop and not
  // inside it.
  std::map<std::pair<std::string, bool>, size_t> familyJob;
  const bool splitAll = rng.Chance(0.2);
  std::map<std::string, bool> split;
  for (const StockColor& c : StockColors()) {
    const auto key = std::make_pair(c.family, c.metallic);
    // The choice is drawn once per family, at its first colour, so the metallic and plain shades
    // of a family are split or merged alike. When splitAll is true the second draw is skipped.
    // Together the two chances split a given family in 0.2 + 0.8 * 0.25 = 40 percent of cases.
    if (!split.count(c.family)) split[c.family] = splitAll || rng.Chance(0.25);
    const bool own = split[c.family];
    if (!own && familyJob.count(key)) {
      jobs[familyJob[key]].colors.push_back(c.value);
      continue;
    }
    PaintJob j;
    if (own) {
      j.humanName = Capitalised(c.human);
      j.rgb = c.rgb;
    } else {
      // The family's plain shade names the job.
      const std::string plainCode =
          c.family == "BE" ? (c.metallic ? "BEM" : "BE") : c.family + "B" + (c.metallic ? "M" : "");
      // A family "R" looks up "RB", or "RBM" when metallic; "BE" is its own plain code and gains
      // only the "M". If no such colour exists, the first stock colour met in the family lends its
      // name and shade.
      const StockColor* plain = FindColor(plainCode);
      j.humanName = Capitalised(plain ? plain->human : c.human);
      j.rgb = plain ? plain->rgb : c.rgb;
    }
    j.finish = c.metallic ? PaintFinish::Metalic : PaintFinish::NonMetalic;
    j.colors.push_back(c.value);
    // The index is taken before push_back, so it is the place the job is about to fill. Split
    // families are not recorded and get a new job for each colour.
    if (!own) familyJob[key] = jobs.size();
    jobs.push_back(j);
  }
  // The model's signature colour first: it is the paint the bundle shows before painting.
  const StockColor* sig = FindColor(model.signatureColor);
  if (sig) {
    auto it = std::find_if(jobs.begin(), jobs.end(), [&](const PaintJob& j) {
      return std::find(j.colors.begin(), j.colors.end(), sig->value) != j.colors.end();
    });
    // Moves the found job to the front and shifts those before it back by one, keeping their
    // order: A, B, C with the signature in C becomes C, A, B. BuildCar puts the first job's
    // material on body and mirrors. An unknown signature colour leaves the order as it was.
    if (it != jobs.end()) std::rotate(jobs.begin(), it, it + 1);
  }
  // Appended after the rotation, so the matte job comes last and does not displace the signature
  // paint. Its empty colour list ties it to no stock colour.
  if (rng.Chance(0.4)) jobs.push_back({"Matná šedá Frozen", {0.18f, 0.19f, 0.2f}, PaintFinish::Matte, {}});
  return jobs;
}

// Cars differ only in the preset's name and camera height; the other settings are common to all of
// them.
json CameraPreset(const std::string& name, float cameraHeight) {
  return json{{"name", name},
              {"inertia", 3.0},
              {"smoothness", 9.0},
              {"xSensitivity", 4.0},
              {"ySensitivity", 2.5},
              {"scrollSmoothness", 0.35},
              {"scrollSensitivity", 1.2},
              {"ReceiveInputs", true},
              {"cameraHeight", cameraHeight}};
}

// Both angles are in radians, h turning from straight ahead (+z) towards +x and v measured down
// from the vertical. With h = pi/2, v = 1.4 and a distance of 5.39 the offset is about (5.31,
// 0.92, 0): beside the car on its right and a little above the centre.
json EntryView(float h, float v, float distance) {
  // camera offset for these angles on a round orbit; recomputed by the selectable when it starts
  const Vec3 dir{std::sin(v) * std::sin(h), std::cos(v), std::sin(v) * std::cos(h)};
  return json{{"horizontal", h}, {"vertical", v}, {"position", V3(dir * distance)}};
}

}  // namespace

// Adds one car under the given parent, or as a scene root if that is negative, and returns the
// indices of its main nodes. Nodes, names and primitive order form a contract with the components
// written at the end, which refer to parts by node index, by slot number and in one case by name.
// With configurable set the car also gets spoilers, three wheel sets and the components that drive
// them.
CarNodes BuildCar(Bundle& b, const CarModel& m, int parent, Vec3 position, float yaw, bool configurable, Rng rng) {
  CarNodes out;
  const Profile p = MakeProfile(m);
  // Half the width of the painted hull, 9 cm short of the model's half width. The wheel arches use
  // up that margin and end 1 cm beyond it: for the Octavia 0.825 against 0.915, with the arches
  // reaching 0.925.
  const float hw = m.width / 2 - 0.09f;
  const std::string tag = m.bundleId;

  // Materials
  const std::vector<PaintJob> jobs = PaintJobs(m, rng.Fork("paint"));
  std::vector<int> paintMats;
  for (size_t i = 0; i < jobs.size(); ++i)
    paintMats.push_back(b.AddMaterial(PaintMaterial(tag + "_paint_" + std::to_string(i), jobs[i].rgb, jobs[i].finish)));
  const int trim = b.AddMaterial(TrimMaterial(tag + "_trim", {0.025f, 0.025f, 0.028f}, 0.6f));
  const int head = b.AddMaterial(LightMaterial(tag + "_headlight", {0.95f, 0.95f, 1.0f}));
  const int tail = b.AddMaterial(LightMaterial(tag + "_taillight", {0.8f, 0.02f, 0.02f}));
  const int glassSide = b.AddMaterial(GlassMaterial(tag + "_glass_side", 0.55f));
  const int glassFront = b.AddMaterial(GlassMaterial(tag + "_glass_front", 0.35f));
  const int chrome = b.AddMaterial(ChromeMaterial(tag + "_chrome"));
  const int tyreMat = b.AddMaterial(TyreMaterial());
  const int seat = b.AddMaterial(TrimMaterial(tag + "_upholstery", {0.05f, 0.045f, 0.04f}, 0.8f));

  // Paint parts
  MeshData paint = ExtrudeProfile(p.lower, hw, 0.05f);
  // How far the glass leans inwards by roof height. Roof panel and door pillars are placed from
  // the same value, so they follow the glass when it changes.
  const float roofTopInset = 0.17f;
  if (!p.cargo.empty()) paint.Append(ExtrudeProfile(p.cargo, hw - 0.02f, 0.08f));
  {
    // The cabin outline is extruded as glass along its top edge too, and this painted slab covers
    // it. It is 1.5 cm wider on each side than the glass at roof height. On a van it starts at the
    // front of the cargo part, which brings its own painted roof.
    const float roofHalf = hw - 0.03f - roofTopInset + 0.015f;
    const float z0 = (p.cargo.empty() ? p.zrt : p.cabin[0][0]) + 0.03f, z1 = p.zft - 0.02f;
    paint.Append(Box({0, m.height + 0.005f, (z0 + z1) / 2}, {roofHalf * 2, 0.05f, z1 - z0}));
  }
  // wheel arches
  for (float az : {p.frontAxle, p.rearAxle}) {
    // The arch starts 3 cm above the top of the tyre and is at least 8 cm high, even where the
    // belt is low. For the Octavia y0 is 0.69 and the belt less 0.08 is also about 0.69, so the
    // minimum applies and the arch ends at 0.77.
    const float y0 = 2 * m.wheelRadius + 0.03f, y1 = std::max(y0 + 0.08f, p.belt - 0.08f);
    for (float side : {-1.0f, 1.0f})
      paint.Append(
          TaperedBox({side * (hw + 0.05f), (y0 + y1) / 2, az}, {0.1f, y1 - y0, m.wheelRadius * 2.5f}, 0, 0.3f));
  }
  // trim parts
  MeshData trimMesh;
  trimMesh.Append(
      Box({0, m.clearance + 0.06f, 0}, {2 * hw + 0.04f, 0.12f, p.frontAxle - p.rearAxle - 2 * m.wheelRadius}));
  trimMesh.Append(Box({0, m.clearance + 0.22f, m.length / 2 - 0.02f}, {hw * 1.1f, 0.2f, 0.06f}));   // grille
  trimMesh.Append(Box({0, m.clearance + 0.12f, -m.length / 2 + 0.04f}, {hw * 1.7f, 0.1f, 0.08f}));  // diffuser
  // The pillar stands near the middle of the cabin, or on a van just in front of the cargo part.
  // It is upright while the glass leans, so its x is taken about halfway along the lean.
  const float bz = p.cargo.empty() ? (p.zf + p.zr) / 2 - 0.05f : p.cabin[0][0] + 0.05f;
  for (float side : {-1.0f, 1.0f})
    trimMesh.Append(Box({side * (hw - 0.03f - roofTopInset * 0.5f + 0.01f), (p.belt + m.height) / 2, bz},
                        {0.03f, m.height - p.belt, 0.09f}));
  // lights
  MeshData heads, tails;
  for (float side : {-1.0f, 1.0f}) {
    heads.Append(Box({side * (hw - 0.28f), p.belt - 0.16f, m.length / 2 - 0.08f}, {0.36f, 0.09f, 0.12f}));
    tails.Append(Box({side * (hw - 0.2f), p.belt - 0.12f, -m.length / 2 + 0.05f}, {0.3f, 0.1f, 0.1f}));
  }
  // glass
  MeshData glass = ExtrudeProfile(p.cabin, hw - 0.03f, roofTopInset), sideGlass, frontGlass;
  // The windscreen becomes a primitive of its own because it has its own glass material, and
  // because the window tint set up below names the side glass alone.
  SplitWindscreen(glass, sideGlass, frontGlass);
  MeshData chromeMesh;
  chromeMesh.Append(Box({0, m.clearance + 0.33f, m.length / 2 - 0.005f}, {hw * 1.0f, 0.02f, 0.02f}));
  chromeMesh.Append(CylinderX({-hw * 0.6f, m.clearance + 0.1f, -m.length / 2 + 0.02f}, 0.04f, 0.12f, 12));

  // Interior seen through the glass
  MeshData interior;
  // Seats and rear bench are placed from the middle of the cabin at belt height, while the
  // dashboard is placed from the foot of the windscreen and so follows the length of the hood.
  const float cabinMid = (p.zf + p.zr) / 2;
  for (float side : {-1.0f, 1.0f}) {
    interior.Append(Box({side * hw * 0.45f, p.belt - 0.1f, cabinMid + 0.25f}, {0.5f, 0.12f, 0.5f}));
    interior.Append(Box({side * hw * 0.45f, p.belt + 0.2f, cabinMid + 0.02f}, {0.5f, 0.6f, 0.12f}));
  }
  interior.Append(Box({0, p.belt - 0.05f, cabinMid - 0.75f}, {2 * hw - 0.2f, 0.1f, 0.5f}));
  interior.Append(Box({0, p.belt + 0.02f, p.zf - 0.25f}, {2 * hw - 0.15f, 0.2f, 0.35f}));  // dashboard

  // Nodes
  out.root = b.AddNode(m.bundleId, parent);
  b.SetTransform(out.root, position, YawDegrees(yaw));
  b.SetLayer(out.root, 9);
  // Body, mirrors, interior and spoilers hang under this node and the wheels do not. Moving it
  // raises or lowers the car while the wheels stay on the ground.
  out.suspension = b.AddNode("Suspension", out.root);
  out.body = b.AddNode("Body", out.suspension);
  // The order of these primitives matters further down: paint is slot 0, which CarConfiguration
  // lists for the body, and the side glass is slot 4, which the window tint lists. A new primitive
  // belongs at the end, or both numbers must change with it.
  const int bodyMesh = b.AddMesh(tag + "_body", {{paint, paintMats[0]},
                                                 {trimMesh, trim},
                                                 {heads, head},
                                                 {tails, tail},
                                                 {sideGlass, glassSide},
                                                 {frontGlass, glassFront},
                                                 {chromeMesh, chrome}});
  b.SetMesh(out.body, bodyMesh);
  b.SetLayer(out.body, 9);
  b.AddComponent(out.body, json{{"type", "MeshCollider"}, {"mesh", MeshRef(bodyMesh)}});

  out.mirrors = b.AddNode("Mirrors", out.suspension);
  {
    MeshData caps, arms;
    for (float side : {-1.0f, 1.0f}) {
      caps.Append(TaperedBox({side * (hw + 0.13f), p.belt + 0.1f, p.zf - 0.12f}, {0.16f, 0.1f, 0.1f}, 0.1f, 0.3f));
      arms.Append(Box({side * (hw + 0.03f), p.belt + 0.06f, p.zf - 0.12f}, {0.1f, 0.04f, 0.05f}));
    }
    // The painted caps come second here, which is why CarConfiguration lists the mirrors with
    // Index 1 and the body with Index 0.
    b.SetMesh(out.mirrors, b.AddMesh(tag + "_mirrors", {{arms, trim}, {caps, paintMats[0]}}));
  }
  const int interiorNode = b.AddNode("Interior", out.suspension);
  b.SetMesh(interiorNode, b.AddMesh(tag + "_interior", {{interior, seat}}));

  // The configurator's rear spoilers, riding with the body: none, a lip on the tailgate's edge, or a
  // wing on two posts above it. One group, one set shown at a time.
  std::vector<int> spoilerSets;
  if (configurable) {
    const int spoilers = b.AddNode("Spoilers", out.suspension);
    // The deck height matches the rear point of the lower outline, 4 cm below the belt. The lip
    // rests right on it. The wing's posts run from 5 mm below the deck to 0.185 above it and reach
    // slightly into the blade, whose underside is at 0.1825.
    const float L2 = m.length / 2, deck = p.belt - 0.04f;
    MeshData lip = TaperedBox({0, deck + 0.025f, -L2 + 0.1f}, {2 * hw - 0.3f, 0.05f, 0.16f}, 0.05f, 0.4f);
    MeshData wing = Box({0, deck + 0.2f, -L2 + 0.2f}, {2 * hw - 0.1f, 0.035f, 0.3f});
    for (float side : {-1.0f, 1.0f})
      wing.Append(Box({side * (hw - 0.35f), deck + 0.09f, -L2 + 0.22f}, {0.05f, 0.19f, 0.1f}));
    // The first set has no mesh but still gets its node and key, so "no spoiler" is an ordinary
    // choice with index 0. The pointers refer to the local meshes above and are used only within
    // this block.
    const std::pair<const char*, const MeshData*> parts[3] = {
        {"spoiler_none", nullptr}, {"spoiler_lip", &lip}, {"spoiler_wing", &wing}};
    for (int s = 0; s < 3; ++s) {
      const int set = b.AddNode("SpoilerSet_" + std::to_string(s), spoilers);
      b.AddComponent(set, json{{"type", "ConfigurableSet"}, {"key", parts[s].first}});
      if (parts[s].second) {
        b.SetMesh(set, b.AddMesh(tag + "_" + parts[s].first, {{*parts[s].second, trim}}));
        b.SetLayer(set, 9);
      }
      // Only set 0 starts active. That has to agree with "current" and "currentIndex" in the group
      // below.
      if (s > 0) b.SetActive(set, false);
      spoilerSets.push_back(set);
    }
    json sets = json::array();
    for (int set : spoilerSets) sets.push_back(NodeRef(set));
    b.AddComponent(spoilers, json{{"type", "ConfigurableGroup"},
                                  {"key", "spoiler"},
                                  {"sets", sets},
                                  {"current", NodeRef(spoilerSets[0])},
                                  {"currentIndex", 0}});
  }

  // Wheels
  const float tw = m.width > 1.95f ? 0.24f : 0.22f;
  // Places the outer face of the tyre 1 cm inside the model's half width. For the Octavia the
  // centre is at 0.915 - 0.11 - 0.01 = 0.795.
  const float wx = m.width / 2 - tw / 2 - 0.01f;
  out.wheels = b.AddNode("Wheels", out.root);
  std::vector<WheelStyle> styles = {{"wheel", m.rimColor, m.rimMetallic, m.spokes, 0.66f}};
  if (configurable) {
    styles = {{"wheel_aero", {0.78f, 0.79f, 0.82f}, 0.95f, 5, 0.68f},
              {"wheel_sport", {0.04f, 0.04f, 0.045f}, 0.4f, 10, 0.72f},
              {"wheel_terrain", {0.42f, 0.43f, 0.45f}, 0.8f, 6, 0.6f}};
  }
  std::vector<int> setNodes;
  std::vector<int> wheelMeshes;
  for (const WheelStyle& ws : styles)
    wheelMeshes.push_back(AddWheelMesh(b, tag + "_" + ws.name, m.wheelRadius, tw, ws, tyreMat));
  for (size_t s = 0; s < styles.size(); ++s) {
    // Without the configurator the four wheels hang directly under "Wheels"; with it, each style
    // gets a holder node in between and only the first holder is active.
    const int holder = configurable ? b.AddNode("WheelSet_" + std::to_string(s), out.wheels) : out.wheels;
    if (configurable) {
      setNodes.push_back(holder);
      b.AddComponent(holder, json{{"type", "ConfigurableSet"}, {"key", styles[s].name}});
      if (s > 0) b.SetActive(holder, false);
    }
    const char* names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    for (int w = 0; w < 4; ++w) {
      // Even indices are the left side, at negative x, and the first two are the front axle. The
      // names repeat in each wheel set, so a name alone does not identify a wheel on a
      // configurable car.
      const float x = (w % 2 == 0) ? -wx : wx;
      const float z = w < 2 ? p.frontAxle : p.rearAxle;
      const int wn = b.AddNode(names[w], holder);
      // the right-hand wheels are the left-hand mesh turned about the vertical axis
      b.SetTransform(wn, {x, m.wheelRadius, z}, w % 2 == 0 ? Quat{} : YawDegrees(180));
      b.SetMesh(wn, wheelMeshes[s]);
      // The list collects the wheels of all sets, hidden ones included: 4 for an ordinary car, 12
      // for a configurable one, in the order of the sets.
      out.wheelNodes.push_back(wn);
    }
  }

  // Exit points the camera may retreat to, around the car
  std::vector<int> exits;
  // The points lie 3.5 m beyond the sides and 3 m beyond the ends, starting at the front right and
  // going by front left and rear left to rear right. As children of the root they move and turn
  // with the car.
  const float ex = m.width / 2 + 3.5f, ez = m.length / 2 + 3.0f;
  const Vec3 exitPos[4] = {{ex, 0, ez}, {-ex, 0, ez}, {-ex, 0, -ez}, {ex, 0, -ez}};
  for (int i = 0; i < 4; ++i) {
    const int e = b.AddNode("ExitPoint_" + std::to_string(i), out.root);
    b.SetTransform(e, exitPos[i]);
    exits.push_back(e);
  }

  // Behaviour, paint configuration and collider on the root
  const float dist = std::max(4.2f, m.length * 1.15f);
  const float vMid = 1.3f;
  // The distances scale with the car's length; the 4.2 minimum for the starting distance takes
  // effect only below about 3.65 m. ovalY is length over width times 0.7, rounded to two decimals:
  // 1.79 for the Octavia.
  json cam = {{"defaultDistance", dist},
              {"scrollLimits", V2(m.length * 0.8f, m.length * 2.2f)},
              {"ovalX", 1.0},
              {"ovalY", std::round(m.length / m.width * 0.7f * 100.0f) / 100.0f},
              {"yLock", V2(0.85f, 1.62f)},
              {"center", V3({0, m.height * 0.42f, 0})},
              {"horizontal", 0.65},
              {"vertical", vMid}};
  // The views look from the front right, the right side, the rear right and the front left. The
  // first repeats the angles of the camera settings above, and the vertical angles, 1.2 to 1.4,
  // all lie inside the yLock range of 0.85 to 1.62.
  json entries = json::array({EntryView(0.65f, 1.3f, dist), EntryView(kPi / 2, 1.4f, dist),
                              EntryView(2.45f, 1.25f, dist), EntryView(-0.7f, 1.2f, dist)});
  json exitRefs = json::array();
  for (int e : exits) exitRefs.push_back(NodeRef(e));
  b.AddComponent(out.root, json{{"type", "Car"},
                                {"isInteractable", true},
                                {"selectableChilds", json::array()},
                                {"cameraPreset", CameraPreset(tag + "_camera", m.height * 0.45f)},
                                {"camSettings", cam},
                                {"exitPoints", exitRefs},
                                {"entryPoints", entries},
                                {"CarConfiguration", NodeRef(out.root)}});
  json materials = json::array();
  // One entry per job, in the order of paintMats, so the first entry describes the paint the body
  // already wears. UIColor is a swatch derived from the paint colour, not that colour itself.
  for (size_t i = 0; i < jobs.size(); ++i) {
    const auto sw = ToSwatch(jobs[i].rgb);
    materials.push_back(json{{"HumanName", jobs[i].humanName},
                             {"UIColor", Rgba(sw[0], sw[1], sw[2], 1)},
                             {"Material", MaterialRef(paintMats[i])},
                             {"Type", int(jobs[i].finish)},
                             {"Colors", jobs[i].colors}});
  }
  // Each Index is the position of the painted primitive in the mesh of the renderer beside it.
  // "Wheels" is the name given to the out.wheels node, so renaming that node means changing this
  // string too. The suspension height and its limits are written as strings, not as numbers.
  b.AddComponent(out.root, json{{"type", "CarConfiguration"},
                                {"References",
                                 {{"Renderers", json::array({json{{"Index", 0}, {"Renderer", NodeRef(out.body)}},
                                                             json{{"Index", 1}, {"Renderer", NodeRef(out.mirrors)}}})},
                                  {"SuspentionReference", NodeRef(out.suspension)},
                                  {"SuspentionHeigth", "0"},
                                  {"SuspentionMin", "-0.05"},
                                  {"SuspentionMax", "0.05"},
                                  {"WheelSlotReference", "Wheels"}}},
                                {"Materials", materials}});
  // The box reaches 5 cm beyond the car on every side and stands on the ground, as its centre is
  // at half its height.
  b.AddComponent(out.root, json{{"type", "BoxCollider"},
                                {"center", V3({0, m.height / 2, 0})},
                                {"size", V3({m.width + 0.1f, m.height, m.length + 0.1f})}});

  if (configurable) {
    // basePos repeats the position given to the root node's transform, so the two must be changed
    // together.
    b.AddComponent(out.root, json{{"type", "ASP_Configurable"},
                                  {"minOffset", -0.06},
                                  {"maxOffset", 0.04},
                                  {"carOffset", 0.04},
                                  {"offsetTransform", NodeRef(out.suspension)},
                                  {"basePos", V3(position)}});
    // The configurator's prepared paint types; satin tints through "_OverlayColor", gloss and
    // matte through "_Color", chrome keeps its own colour.
    MaterialDesc satin = PaintMaterial(tag + "_type_satin", {0.5f, 0.5f, 0.5f}, PaintFinish::Metalic);
    satin.roughness = 0.5f;
    satin.clearcoat = 0.5f;
    satin.clearcoatRoughness = 0.3f;
    MaterialDesc gloss = PaintMaterial(tag + "_type_gloss", {0.5f, 0.5f, 0.5f}, PaintFinish::NonMetalic);
    MaterialDesc matte = PaintMaterial(tag + "_type_matte", {0.5f, 0.5f, 0.5f}, PaintFinish::Matte);
    MaterialDesc chromeType = ChromeMaterial(tag + "_type_chrome");
    chromeType.shader = "carpaint";
    chromeType.clearcoat = 1.0f;
    // The place in this array becomes the matType number: 0 satin, 1 gloss, 2 matte, 3 chrome.
    // "current" below takes entry 0 and the component's own matType is 0 as well, so reordering
    // the array changes the starting finish. No mesh uses these materials directly; only the
    // component refers to them.
    const int types[4] = {b.AddMaterial(satin), b.AddMaterial(gloss), b.AddMaterial(matte), b.AddMaterial(chromeType)};
    json matTypes = json::array();
    for (int t = 0; t < 4; ++t) matTypes.push_back(json{{"matType", t}, {"reference", MaterialRef(types[t])}});
    b.AddComponent(out.root, json{{"type", "MaterialConfigurator"},
                                  {"current", matTypes[0]},
                                  {"_color", Rgba(0.55f, 0.02f, 0.02f, 1)},
                                  {"materialTypes", matTypes},
                                  {"meshRenderer", NodeRef(out.body)},
                                  {"matType", 0}});
    // Slot 4 of the body mesh is the side and rear glass; the windscreen in slot 5 is not listed.
    // The starting value equals the minimum.
    b.AddComponent(out.root, json{{"type", "ZatmaveniOken"},
                                  {"meshRenderer", NodeRef(out.body)},
                                  {"min", 0.25},
                                  {"max", 0.95},
                                  {"_value", 0.25},
                                  {"matIndexes", json::array({4})}});
    // Every wheel of every set is listed, so the hidden sets are covered by the scaling as well as
    // the visible one.
    json toScale = json::array(), sets = json::array();
    for (int wn : out.wheelNodes) toScale.push_back(NodeRef(wn));
    for (int s : setNodes) sets.push_back(NodeRef(s));
    b.AddComponent(out.wheels, json{{"type", "WheelScaler"},
                                    {"objectsToScale", toScale},
                                    {"objectsToPosition", json::array()},
                                    {"tempScale", 1.0}});
    // The sets are listed in the order of the styles, and the first is the one left active above,
    // matching index 0.
    b.AddComponent(out.wheels, json{{"type", "ConfigurableGroup"},
                                    {"key", "wheels"},
                                    {"sets", sets},
                                    {"current", NodeRef(setNodes[0])},
                                    {"currentIndex", 0}});
  }
  return out;
}

// Puts the car at the origin, unturned, as the only root of the bundle and without the
// configurator parts. The file depends on the model and on the state of rng passed in; rng is a
// copy, so the caller's generator does not advance.
void WriteCarBundle(const CarModel& model, const std::filesystem::path& path, Rng rng) {
  Bundle b("object", model.bundleId);
  BuildCar(b, model, -1, {0, 0, 0}, 0, false, rng);
  b.Save(path);
}

// The three sizes are width, height and length in metres, in the order x, y, z.
const std::vector<CurtainSpec>& Curtains() {
  static const std::vector<CurtainSpec> curtains = {
      {"curtain_silver", {0.55f, 0.56f, 0.58f}, {2.0f, 1.5f, 4.8f}},
      {"curtain_midnight", {0.02f, 0.03f, 0.08f}, {2.0f, 1.5f, 4.8f}},
      {"curtain_large", {0.35f, 0.03f, 0.04f}, {2.15f, 1.9f, 5.2f}},
  };
  return curtains;
}

// Writes the cover as a single node with one mesh of two materials and no components. No random
// numbers are involved, so the same spec gives the same shape each time.
void WriteCurtainBundle(const CurtainSpec& spec, const std::filesystem::path& path) {
  Bundle b("object", spec.bundleId);
  MaterialDesc cloth = Surface(spec.bundleId + "_cloth", spec.color, 0.85f, 0.0f);
  cloth.doubleSided = true;
  const int clothMat = b.AddMaterial(cloth);
  const int badgeMat = b.AddMaterial(ChromeMaterial(spec.bundleId + "_badge"));
  const Vec3 s = spec.size;
  // A sheet draped over a car: a rounded hull that falls into folds at the floor.
  MeshData sheet;
  // Points are {z, y} and run in the same direction as the car outlines: along the bottom to the
  // front, then back over the top. The peak, at the full height, lies 12 percent of the length
  // ahead of the middle. The hull stops 2 cm above the floor and the folds cover the rest.
  std::vector<std::array<float, 2>> hull = {{-s.z / 2, 0.02f},
                                            {s.z / 2, 0.02f},
                                            {s.z / 2 + 0.05f, 0.45f},
                                            {s.z / 2 - 0.45f, s.y * 0.6f},
                                            {s.z * 0.12f, s.y},
                                            {-s.z * 0.25f, s.y * 0.97f},
                                            {-s.z / 2 + 0.2f, s.y * 0.62f},
                                            {-s.z / 2 - 0.03f, 0.4f}};
  sheet.Append(ExtrudeProfile(hull, s.x / 2, 0.3f));
  const int folds = 14;
  for (int i = 0; i < folds; ++i) {
    // The half step centres each fold in its share of the length. At 4.8 m the folds are about
    // 0.34 apart and the first lies at z = -2.23, not right at the end.
    const float t = (float(i) + 0.5f) / float(folds);
    for (float side : {-1.0f, 1.0f}) {
      const float z = -s.z / 2 + t * s.z;
      // The top edge sits 2 cm inside the hull's half width so that the fold grows out of the
      // sheet, at a height that varies between 0.45 and 0.65. The foot stands 6, 9 or 12 cm
      // outside in turn, which keeps neighbouring folds from looking alike.
      const Vec3 top{side * (s.x / 2 - 0.02f), 0.55f + 0.1f * std::sin(float(i) * 1.7f), z};
      const Vec3 foot{side * (s.x / 2 + 0.06f + 0.03f * float(i % 3)), 0.0f, z};
      MeshData fold;
      fold.AddQuad(foot + Vec3{0, 0, -0.12f}, top + Vec3{0, 0, -0.1f}, top + Vec3{0, 0, 0.1f},
                   foot + Vec3{0, 0, 0.12f});
      // The same corner order faces outwards on one side of the car and inwards on the other. The
      // sign test flips the inward one, so both sides end up facing away from the car.
      if (fold.normals[0].x * side < 0) fold.FlipWinding();
      sheet.Append(fold);
    }
  }
  MeshData badge = Cylinder({0, s.y + 0.005f, s.z * 0.02f}, 0.18f, 0.01f, 24);
  const int root = b.AddNode(spec.bundleId);
  b.SetMesh(root, b.AddMesh(spec.bundleId + "_sheet", {{sheet, clothMat}, {badge, badgeMat}}));
  b.Save(path);
}

}  // namespace contentgen
