// vellmora-contentgen OUT_DIR [--seed N] [--stock-cars N]: writes the demo content folder.
#include <chrono>
#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>

#include "tools/contentgen/ContentGen.h"

// Parsing writes straight into the fields of one Options value, so a flag left out keeps the
// default that value starts with. The exit status is 0 after a complete run and 1 when generation
// throws.
int main(int argc, char** argv) {
  contentgen::Options o;
  std::string outDir;
  CLI::App app{"Writes the Vellmora demo content folder: showroom and car bundles, stock, manifests, media."};
  app.add_option("out_dir", outDir, "content folder to write (created when missing)")->required();
  app.add_option("--seed", o.seed, "seed of the generated content; the same seed gives the same bytes");
  app.add_option("--stock-cars", o.stockCars, "number of cars in the stock document (benchmarks use large values)")
      ->check(CLI::Range(1, 10000000));
  app.add_option("--type-module", o.typeModule, "module name in the \"$type\" values, as the backend writes it");
  app.add_option("--server-ip", o.remoteConfig.serverIp, "\"ServerIP\" of the remote configuration");
  app.add_option("--showroom-id", o.remoteConfig.showroomId, "default showroom of the remote configuration");
  app.add_option("--vip-passcode", o.passcodes, "VIP passcodes the development server accepts");
  app.add_option("--threads", o.threads, "worker threads (0: one per hardware thread)");
  // On a bad argument or a help request this macro prints the text and returns from main, so
  // nothing is generated unless every option has parsed.
  CLI11_PARSE(app, argc, argv);
  o.outDir = outDir;

  // The steady clock cannot jump when the system time is adjusted, so the reported seconds are
  // true elapsed time.
  const auto start = std::chrono::steady_clock::now();
  try {
    const contentgen::Summary s = contentgen::Generate(o);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[contentgen] wrote %s: %d bundles, %d showrooms, %d stock cars, %d media files in %.2f s\n",
                outDir.c_str(), s.bundles, s.showrooms, s.stockCars, s.mediaFiles, seconds);
  } catch (const std::exception& e) {
    // The message goes to stderr, apart from the summary on stdout.
    std::fprintf(stderr, "[contentgen] error: %s\n", e.what());
    return 1;
  }
  return 0;
}
