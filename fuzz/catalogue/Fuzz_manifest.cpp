/*
 * Fuzz entry that parses the input as a showroom manifest and, when that succeeds, looks up each
 * object's car component, sanitizes its components and copies its position.
 */
#include "catalogue/Manifest.h"
#include "fuzz/catalogue/FuzzCommon.h"

using namespace Client::Models::Objects;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShowroomManifest m;
  if (ReadShowroomManifest(fuzzing::Text(data, size), m) != engine::json::Status::Ok) return 0;
  // Walk what was read the way the showroom loader does.
  for (auto& o : m.Objects) {
    if (auto car = o.FindComponent<CarComponent>()) (void)car->HumanName.size();
    for (auto& c : o.Components) c->Sanitize();
    engine::Vector3 p = o.Orientation.Position;
    (void)p;
  }
  return 0;
}
