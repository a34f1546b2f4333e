/*
 * Turns the options into a folder of demo content. Generate queues the bundles, car photos and
 * panoramas as independent jobs and lets RunJobs spread them over threads. The stock plan is made
 * before the jobs run, because it decides which pictures are drawn. The documents, the showcase
 * video and the AR picture follow on the calling thread once the jobs are done. Random streams are
 * forked by name from one root seeded by the options.
 */
#include "tools/contentgen/ContentGen.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "tools/contentgen/Cars.h"
#include "tools/contentgen/Environments.h"
#include "tools/contentgen/FileOut.h"
#include "tools/contentgen/Images.h"
#include "tools/contentgen/Materials.h"
#include "tools/contentgen/RoomPicture.h"
#include "tools/contentgen/Stock.h"
#include "tools/contentgen/Translations.h"
#include "tools/contentgen/Video.h"
#include "tools/contentgen/Vocabulary.h"

namespace contentgen {
namespace {

namespace fs = std::filesystem;

// Runs independent jobs on a few threads; each job writes its own files, so the result does not
// depend on the order in which they finish.
void RunJobs(const std::vector<std::function<void()>>& jobs, int threads) {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  // With no jobs this gives 0; the direct worker call below still runs once and finds nothing to
  // do.
  threads = std::min<int>(threads, int(jobs.size()));
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      try {
        jobs[i]();
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
        // Moves the counter past the end so that no worker takes another job. Jobs already running
        // still finish, and only the first exception is kept.
        next = jobs.size();
      }
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: with threads = 4 the pool holds 3.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  // The workers use this function's locals by reference, so all must be joined before it rethrows
  // or returns.
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Summary Generate(const Options& o) {
  Summary summary;
  // Jobs hold this by reference, so it has to outlive RunJobs.
  const Rng root(o.seed);
  const fs::path media = o.outDir / "media", bundles = o.outDir / "bundles" / "common", rooms = o.outDir / "showrooms";
  std::vector<std::function<void()>> jobs;

  // Content bundles
  for (const ShowroomSpec& room : Showrooms())
    jobs.push_back([&room, &root, bundles] {
      WriteEnvironmentBundle(room, bundles / (room.environment + ".glb"), root.Fork(room.environment));
    });
  for (const CarModel& model : CarModels())
    jobs.push_back([&model, &root, bundles] {
      WriteCarBundle(model, bundles / (model.bundleId + ".glb"), root.Fork(model.bundleId));
    });
  for (const CurtainSpec& curtain : Curtains())
    jobs.push_back([&curtain, bundles] { WriteCurtainBundle(curtain, bundles / (curtain.bundleId + ".glb")); });
  summary.bundles = int(Showrooms().size() + CarModels().size() + Curtains().size());

  // Stock, binder and their pictures
  const StockPlan plan = PlanStock(root.Fork("stock"), o.stockCars);
  for (const StockGroup& g : plan.groups) {
    summary.stockCars += int(g.cars.size());
    for (const StockCar& car : g.cars) {
      // This skips the car's panorama as well as its photos.
      if (!car.drawPhotos) continue;
      const StockColor* color = FindColor(car.colorCode);
      // A colour code that FindColor does not know is painted mid grey.
      const std::array<float, 3> paint = color ? ToSwatch(color->rgb) : std::array<float, 3>{0.5f, 0.5f, 0.5f};
      for (const StockPhoto& photo : car.photos) {
        const CarPicture pic{paint, car.model->length, car.model->height, photo.view, root.Fork(photo.id).Next()};
        jobs.push_back([pic, id = photo.id, media] {
          const Image full = DrawCarPhoto(pic, 640, 400);
          WriteFileAtomic(media / id, EncodeJpeg(full, 85));
          // 200 x 125 keeps the 1.6 aspect ratio of the 640 x 400 picture, so the thumbnail is not
          // distorted.
          WriteFileAtomic(media / ("thumb_" + id), EncodeJpeg(Downscale(full, 200, 125), 82));
        });
        summary.mediaFiles += 2;
      }
      if (!car.panorama.empty()) {
        const uint64_t seed = root.Fork(car.panorama).Next();
        // The seed's lowest bit picks the trim: odd gives the near-black one, even the brown one.
        const std::array<float, 3> trim =
            (seed & 1) ? std::array<float, 3>{0.09f, 0.08f, 0.075f} : std::array<float, 3>{0.45f, 0.34f, 0.24f};
        jobs.push_back([trim, seed, id = car.panorama, media] {
          WriteFileAtomic(media / id, EncodeJpeg(DrawPanorama(trim, seed, 2048, 1024), 85));
        });
        summary.mediaFiles += 1;
      }
    }
  }
  // A failed job throws here, before any of the documents below is written.
  RunJobs(jobs, o.threads);

  WriteFileAtomic(media / "carData", StockDocument(plan, o.typeModule));
  WriteFileAtomic(o.outDir / "binder.json", BinderDocument(plan));

  // Showrooms
  for (const ShowroomSpec& room : Showrooms()) {
    WriteFileAtomic(rooms / (room.id + ".json"), ShowroomManifest(room.id, o.typeModule));
    ++summary.showrooms;
  }
  WriteFileAtomic(media / "showroom_manual_manifest", ShowroomDirectory());
  // The clip the VIP room's video wall plays.
  WriteShowcaseVideo(media / "vip_showcase");
  // What the simulated AR device's camera sees (read by the app, not served).
  fs::create_directories(o.outDir / "ar");
  WriteFileAtomic(o.outDir / "ar" / "room.jpg",
                  EncodeJpeg(DrawRoomPanorama(1.5f, 4096, 2048, root.Fork("ar_room").Next()), 90));
  summary.mediaFiles += 1;

  // Translations
  const std::vector<TranslationPackage> packages = TranslationPackages();
  for (const TranslationPackage& p : packages) WriteFileAtomic(media / p.mediaName, p.document);
  WriteFileAtomic(media / "translation_manifest", TranslationManifest(packages));
  // With the 1 added above, the 3 accounts for the fixed files in media: carData,
  // showroom_manual_manifest, vip_showcase and translation_manifest. The AR picture lies outside
  // that folder.
  summary.mediaFiles += int(packages.size()) + 3;

  WriteFileAtomic(o.outDir / "remote-config.json", RemoteConfigDocument(o.remoteConfig));
  // The environment "update" announces a newer app than any build of ours, so the update page shows.
  RemoteConfig announcing = o.remoteConfig;
  // Only the versions differ from remote-config.json; the other settings are copied.
  announcing.androidVersion = announcing.iosVersion = kUpdateAnnouncedVersion;
  WriteFileAtomic(o.outDir / "remote-config-update.json", RemoteConfigDocument(announcing));
  WriteFileAtomic(o.outDir / "passcodes.json", PasscodesDocument(o.passcodes));
  return summary;
}

}  // namespace contentgen
