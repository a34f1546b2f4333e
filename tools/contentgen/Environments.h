#pragma once
// The showroom environments (scene bundles) and the showrooms that use them.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/contentgen/Geometry.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {

// Showroom kinds as the manifest stores them.
enum class ShowroomKind { Normal = 1, VIP = 2, EKO = 3, ASP = 4 };

struct CarPlace {
  Vec3 position;  // where the car stands (on top of its podium)
  float yaw;      // degrees
};

struct TeleportSpec {
  std::string name;
  std::string targetShowroom;
  std::string targetView;  // empty: the target's default view
  bool isVip;
  std::string label;  // name-tag text
  Vec3 position;
  float yaw;  // the portal faces this way (into the room)
};

struct ViewSpec {
  std::string id;  // "Entrence_0", ...
  Vec3 position;
  float yaw;       // the view looks this way
  float vertical;  // camera angle from straight up, radians
  float height;
};

struct InfoTag {
  std::string name;
  Vec3 position;
};

struct ShowroomSpec {
  std::string id;           // showroom id (manifest key)
  std::string title;        // display name
  std::string environment;  // bundle id of the environment scene
  ShowroomKind kind;
  float width, depth, height;  // room size in metres (x, z, y)
  std::vector<CarPlace> places;
  std::vector<TeleportSpec> teleports;
  std::vector<ViewSpec> views;
  std::vector<InfoTag> infoTags;
};

const std::vector<ShowroomSpec>& Showrooms();
const ShowroomSpec& ShowroomById(const std::string& id);

void WriteEnvironmentBundle(const ShowroomSpec& showroom, const std::filesystem::path& path, Rng rng);

}  // namespace contentgen
