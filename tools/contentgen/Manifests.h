#pragma once
// Showroom manifests (what stands where), the showroom directory, the remote configuration and
// the VIP passcodes.
#include <string>
#include <vector>

namespace contentgen {

struct ManifestCar {
  std::string bundleId;
  bool immediate;
  std::string curtain;
};

// The cars of a showroom, one per car place of its environment, in place order.
std::vector<ManifestCar> ShowroomCars(const std::string& showroomId);

std::string ShowroomManifest(const std::string& showroomId, const std::string& typeModule);
std::string ShowroomDirectory();

struct RemoteConfig {
  std::string serverIp = "http://127.0.0.1:8470/";
  std::string showroomId = "showroom_main";
  std::string companyId = "vellmora-demo";
  std::string androidVersion = "1";
  std::string iosVersion = "1";
};
std::string RemoteConfigDocument(const RemoteConfig& config);
// The newest version that the remote configuration's environment "update" announces.
inline constexpr const char* kUpdateAnnouncedVersion = "1000000";
std::string PasscodesDocument(const std::vector<std::string>& codes);

}  // namespace contentgen
