// vellmora-validate-car BUNDLE: the authoring check of a car model's paint configuration.
#include <cstdio>
#include <string>

#include "catalogue/CatalogueComponents.h"

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when exactly one argument was given.
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::fprintf(stderr,
                 "usage: %s BUNDLE\n"
                 "Checks the CarConfiguration of a car model bundle (.glb): every stock colour covered by\n"
                 "exactly one material, every material set, distinct, with a finish and a name.\n"
                 "Exit status: 0 valid, 1 errors reported, 2 not a car bundle.\n",
                 argv[0]);
    // With one argument this point is reached only by a help request, which counts as success; a
    // wrong count ends with 2.
    return argc == 2 ? 0 : 2;
  }
  return Client::ValidateCarBundle(argv[1]);
}
