#pragma once
// The remote configuration: a handful of string values (the backend's address, the default
// showroom, the company, the newest app versions) fetched at start-up. A fresh record with a
// server address fires OnConfigLoaded.
#include <optional>
#include <string>

namespace engine {
struct ConfigResponse;
}

namespace Client {

struct Config {
  std::string ServerURL = "default-Kyvo";
  std::string ShowroomID = "default-Kyvo";
  std::string CompanyID = "default-Kyvo";
  std::string AndroidVersion = "1";
  std::string IOSVersion = "1";
  std::string AndroidStore;  // the product's web site (deployment setting)
  std::string IOSStore;
  Config();
};

class ConfigManager {
 public:
  // The record in use; absent until the first remote response.
  static inline std::optional<Config> Current;
  static inline bool initialized = false;
  static inline std::string currentEnvironmnet;
  static constexpr int MaxManualRetries = 50;
  static inline int currentRetries = 0;

  static void FetchConfig(const std::string& environment = "");
  static void FetchCompleated(const engine::ConfigResponse& response);
  // Forgets the record, the subscription and the retry count (between tests).
  static void Reset();
};

}  // namespace Client
