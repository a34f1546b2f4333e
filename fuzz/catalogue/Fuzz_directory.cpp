/*
 * Fuzz entry that parses the input as a showroom data manifest and ignores the result.
 */
#include "catalogue/Manifest.h"
#include "fuzz/catalogue/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Client::ShowroomDataManifest d;
  Client::ReadShowroomDataManifest(fuzzing::Text(data, size), d);
  return 0;
}
