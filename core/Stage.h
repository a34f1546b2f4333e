#pragma once
// The start-up and showroom-change stages.
#include <string>
#include <vector>

namespace Client {

enum class Stage { OnStart = 0, OnLateStart = 1, OnConfigLoaded = 2, OnAuthorized = 3, OnMapEnter = 4, OnMapExit = 5 };

std::string ToString(Stage s);

}  // namespace Client

namespace Base {
// The values of a stage enumeration in ascending order, and their names.
template <typename S>
struct StageTraits;

template <>
struct StageTraits<Client::Stage> {
  static std::vector<Client::Stage> Values() {
    using Client::Stage;
    return {Stage::OnStart,      Stage::OnLateStart, Stage::OnConfigLoaded,
            Stage::OnAuthorized, Stage::OnMapEnter,  Stage::OnMapExit};
  }
  static std::string Name(Client::Stage s) { return Client::ToString(s); }
};
}  // namespace Base
