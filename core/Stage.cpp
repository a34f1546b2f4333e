#include "core/Stage.h"

namespace Client {

std::string ToString(Stage s) {
  switch (s) {
    case Stage::OnStart: return "OnStart";
    case Stage::OnLateStart: return "OnLateStart";
    case Stage::OnConfigLoaded: return "OnConfigLoaded";
    case Stage::OnAuthorized: return "OnAuthorized";
    case Stage::OnMapEnter: return "OnMapEnter";
    case Stage::OnMapExit: return "OnMapExit";
  }
  // A value outside the enumeration prints as its number.
  return std::to_string(static_cast<int>(s));
}

}  // namespace Client
