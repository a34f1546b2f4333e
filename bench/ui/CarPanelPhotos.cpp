// Writes large car photos for the car panel benchmark: bench_car_panel_photos FOLDER ID... draws
// one 1920x1080 JPEG per id with the content generator, each file named by its id.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/contentgen/FileOut.h"
#include "tools/contentgen/Images.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER ID...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const float shade = 0.15f + 0.1f * static_cast<float>(i % 6);
    const contentgen::CarPicture pic{{shade, 0.3f, 0.6f}, 4.9f, 1.7f, (i - 2) % 4, 11u + static_cast<uint64_t>(i)};
    contentgen::WriteFileAtomic(folder / argv[i], contentgen::EncodeJpeg(contentgen::DrawCarPhoto(pic, 1920, 1080), 85));
  }
  return 0;
}
