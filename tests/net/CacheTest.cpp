// Media files and content bundles through the cache: checksum revalidation, 304 answers, names
// that need escaping, and downloads that must never leave a broken file under an id.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>

#include "net/AssetBundleDownloadHandler.h"
#include "net/CacheManager.h"
#include "tests/net/NetFixture.h"

using namespace nettest;
using namespace Base::Networking;
using Base::Cache::CacheManager;
using HTTP::Status;

namespace {

// Steps frames until the pending checksum settles, since the work needs the player loop to run. A
// failure comes back as text starting with "failed: ", so a comparison with the expected digest
// fails and shows the error.
std::string Checksum(const std::string& id) {
  auto sum = CacheManager::GetCheckSum(id);
  StepUntil([&] { return sum.done(); });
  return sum.ok() ? sum.value() : "failed: " + sum.error();
}

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st;
}

using Cache = NetFixture;

// "0" stands for "nothing cached under this id". An empty file does exist, so it gets the MD5 of
// zero bytes instead.
TEST_F(Cache, ChecksumsNameMissingItemsZeroAndFollowChangedFiles) {
  EXPECT_EQ(Checksum("never-cached"), "0");
  WriteFile(CacheFile("empty"), "");
  EXPECT_EQ(Checksum("empty"), "d41d8cd98f00b204e9800998ecf8427e");
  WriteFile(CacheFile("item"), "first version");
  EXPECT_EQ(Checksum("item"), engine::Md5Hex("first version"));
  // Asked again with the file untouched: the answer must be the same whether it is remembered or
  // computed anew.
  EXPECT_EQ(Checksum("item"), engine::Md5Hex("first version"));
  // Rewritten in place with the same size: the remembered digest must not be served.
  { std::ofstream(CacheFile("item"), std::ios::binary | std::ios::in | std::ios::out) << "FIRST"; }
  // Opening with in and out keeps the old content, so only the first five bytes changed and the
  // size is still 13. A digest remembered by size alone would be stale here.
  EXPECT_EQ(Checksum("item"), engine::Md5Hex("FIRST version"));
  // Ids that are empty, mean a folder or contain a path are answered like missing items, even
  // where the path names an existing file such as /etc/passwd.
  for (const char* id : {"", ".", "..", "../item", "a/b", "/etc/passwd"}) EXPECT_EQ(Checksum(id), "0") << id;
}

TEST_F(Cache, IdsThatLeaveTheFolderOrAreBlankNameNothing) {
  WriteFile(folder / "outside", "keep");
  for (const char* id : {"../outside", "..", "", "  ", "a/../../outside"}) {
    SCOPED_TRACE(id);
    engine::LogCapture cap;
    CacheManager::WriteCache(id, std::vector<uint8_t>{'x'});
    // Blank ids are dropped silently, while ids that lead out of the folder must also log the
    // refusal. For "  " no message is expected, for ".." there must be one.
    const bool blank = std::string(id).find_first_not_of(' ') == std::string::npos;
    EXPECT_EQ(cap.Contains("[CACHE] refused to write \"" + std::string(id) + "\""), !blank);
    std::optional<std::vector<uint8_t>> data;
    EXPECT_FALSE(CacheManager::ReadCache(id, data));
    EXPECT_FALSE(data);
  }
  EXPECT_EQ(ReadFile(folder / "outside"), "keep");
  // Nothing may have been stored under some altered form of the refused ids either.
  EXPECT_TRUE(fs::is_empty(engine::Storage::Root()));

  // The size is reported in whole megabytes, rounded down: one byte short of two million still
  // counts as 1.
  WriteFile(CacheFile("a"), std::string(1'999'999, 'a'));
  EXPECT_EQ(CacheManager::CalculateSize(), 1.0f);
  engine::LogCapture cap;
  CacheManager::ClearCache();
  EXPECT_TRUE(cap.Has("CACHE: deleting ... " + CacheFile("a").string()));
  EXPECT_TRUE(fs::is_empty(engine::Storage::Root()));
}

// The first request finds no copy, sends checksum 0 and gets the body with a 200. The second sends
// the MD5 of the stored copy, gets a 304 and must hand the caller the same bytes from the cache
// file.
TEST_F(Cache, MediaIsFetchedWithChecksumZeroThenRevalidatedFromTheCache) {
  engine::LogCapture cap;
  Outcome first, second;
  auto queued = network->GetMediaAsync("small", first.Success(), first.Fail());
  ASSERT_TRUE(StepUntil([&] { return first.calls() > 0; }));
  EXPECT_TRUE(queued.ok());
  const std::string bytes = ReadFile(content / "media" / "small");
  // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of raw bytes.
  EXPECT_TRUE(first.body == bytes);
  EXPECT_TRUE(ReadFile(CacheFile("small")) == bytes);
  EXPECT_TRUE(cap.Has("[MEDIA] <b>requesting</b>.. small"));

  network->GetMedia("small", second.Success(), second.Fail());
  ASSERT_TRUE(StepUntil([&] { return second.calls() > 0; }));
  EXPECT_EQ(second.successes, 1);
  EXPECT_TRUE(second.body == bytes);
  // This log line shows that the body came from the cache; 4000 bytes round down to 0 mb.
  EXPECT_TRUE(cap.Has("[CACHE] <b>LOADING</b> small (0 mb | 4000)"));

  auto seen = RequestsTo(*server, "/api/cars/media");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].query, "name=small&checksum=0");
  EXPECT_EQ(seen[0].status, 200);
  EXPECT_EQ(seen[1].query, "name=small&checksum=" + engine::Md5Hex(bytes));
  EXPECT_EQ(seen[1].status, 304);
}

// In the query the space becomes %20 and the ampersand %26; a bare ampersand would end the name
// parameter early. The cache file keeps the unescaped name.
TEST_F(Cache, MediaNamesArePercentEncodedAndCachedUnderTheirOwnName) {
  Outcome o;
  network->GetMedia("my photo&1.jpg", o.Success(), o.Fail());
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.body, "JPEG");
  EXPECT_EQ(ReadFile(CacheFile("my photo&1.jpg")), "JPEG");
  auto seen = RequestsTo(*server, "/api/cars/media");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query, "name=my%20photo%261.jpg&checksum=0");
}

// The copy matches the served file, so the server answers 304, but the copy is gone when that
// answer arrives. The attempt counts as failed, and the retry takes the checksum again, now 0, and
// receives the full body.
TEST_F(Cache, ANotModifiedAnswerForAVanishedCopyIsAFailedAttempt) {
  const std::string bytes = ReadFile(content / "media" / "small");
  WriteFile(CacheFile("small"), bytes);
  // The answer is held back long enough to remove the copy after its checksum was taken.
  server->AddFault({.pathPrefix = "/api/cars/media", .times = 1, .stallAfterBytes = 0, .stallSeconds = 0.3});
  Outcome o;
  auto controls = Quick();
  auto queued =
      queue->Media(Client::NetworkingManager::MediaPath, "small", nullptr, controls, o.Success(), o.Fail(), {});
  // Removing the copy before this point could let the first request go out with checksum 0, and
  // there would be no 304 to test.
  ASSERT_TRUE(StepUntil([&] { return queued.done(); }));
  fs::remove(CacheFile("small"));
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.successes, 1);
  EXPECT_TRUE(o.body == bytes);
  // Quick() starts with 3 retries and the useless 304 used up one. The caller sees a single
  // success and no trace of the failed attempt.
  EXPECT_EQ(controls->RetryCount, 2);
  auto seen = RequestsTo(*server, "/api/cars/media");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, 304);
  EXPECT_EQ(seen[1].query, "name=small&checksum=0");
}

TEST_F(Cache, BundlesCarryTheirHeadersAndAreReplacedOnlyByANewVersion) {
  const std::string bundle = ReadFile(content / "bundles" / "common" / "car1.glb");
  // Runs one download to its end and returns the latest request the server recorded, so the
  // headers and status checked afterwards belong to this download.
  auto fetch = [&](Outcome& o) {
    auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
    EXPECT_TRUE(StepUntil([&] { return o.calls() > 0; }));
    EXPECT_TRUE(queued.ok());
    EXPECT_EQ(o.successes, 1);
    return RequestsTo(*server, "/api/assets/fetch").back();
  };

  Outcome first;
  auto r = fetch(first);
  EXPECT_EQ(HeaderOf(r, "Asset-name"), "car1");
  EXPECT_EQ(HeaderOf(r, "Asset-platform"), "LinuxPlayer");
  EXPECT_EQ(HeaderOf(r, "Asset-checksum"), "0");
  EXPECT_EQ(HeaderOf(r, "Authorization"), "Bearer " + token);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == bundle);
  // Taken to prove that a 304 leaves the file alone: replacing it by a rename would change the
  // inode, and rewriting it in place would change the modification time.
  auto before = StatOf(CacheFile("car1"));

  Outcome again;
  r = fetch(again);
  EXPECT_EQ(HeaderOf(r, "Asset-checksum"), engine::Md5Hex(bundle));
  EXPECT_EQ(r.status, 304);
  auto after = StatOf(CacheFile("car1"));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // The digest of this content differs from the served bundle's, so the server sends the whole
  // bundle and the file is replaced.
  WriteFile(CacheFile("car1"), "an older version");
  Outcome update;
  r = fetch(update);
  EXPECT_EQ(HeaderOf(r, "Asset-checksum"), engine::Md5Hex("an older version"));
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == bundle);
  EXPECT_TRUE(HiddenFiles().empty());
}

TEST_F(Cache, FailedBundleDownloadsNeverReplaceTheCachedBundle) {
  struct Case {
    const char* name;
    devserver::FaultRule fault;
    Status status;
  };
  // An HTTP error reaches the caller as its own status. A body that breaks off or stalls after
  // 50000 of its 300000 bytes has no such error status and is reported as errorKyvo.
  const Case cases[] = {
      {"server error", {.pathPrefix = "/api/assets", .status = 500}, Status::InternalServerError},
      {"not found", {.pathPrefix = "/api/assets", .status = 404}, Status::NotFound},
      {"body cut short", {.pathPrefix = "/api/assets", .cutAfterBytes = 50000}, Status::errorKyvo},
      {"stalled", {.pathPrefix = "/api/assets", .stallAfterBytes = 50000}, Status::errorKyvo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rules share one path prefix, so the previous case's fault has to go before the next is
    // added.
    server->ClearFaults();
    server->AddFault(c.fault);
    WriteFile(CacheFile("car1"), "the good old bundle");
    Outcome o;
    // Two retries and a 0.3 s timeout let even the stalled case give up well within the 5 s that
    // StepUntil waits.
    auto controls = Quick(2, 0.3f);
    // Through the queue with short controls; the headers are those the facade sends.
    auto args = HTTP::Arguments::Default();
    // The flat list is read in pairs: a header name, then its value.
    HTTP::Parameter::Add(
        args->Header, std::vector<std::string>{"Asset-name", "car1", "Asset-platform", "LinuxPlayer", "Asset-checksum",
                                               engine::Md5Hex("the good old bundle")});
    queue->AB(Client::NetworkingManager::AssetPath, "car1", args, controls, o.Stored(), o.Fail(), {});
    ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
    // The caller hears of the failure once for the whole request, not once per attempt.
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(ReadFile(CacheFile("car1")), "the good old bundle");
    EXPECT_TRUE(HiddenFiles().empty());
  }
}

// Each id is tried twice, through the queue and directly on the request factory, because either
// entry point could otherwise turn the id into a path outside the cache folder.
TEST_F(Cache, BundleIdsThatAreNotPlainNamesAreRefusedBeforeAnythingIsSent) {
  WriteFile(folder / "outside", "keep");
  for (const char* id : {"../outside", "..", "a/b", "sub/../../outside", "/etc/passwd"}) {
    SCOPED_TRACE(id);
    engine::LogCapture cap;
    Outcome queued, direct;
    queue->AB(Client::NetworkingManager::AssetPath, id, nullptr, Quick(), queued.Stored(), queued.Fail(), {});
    // The request factory refuses too when called without the queue.
    requests()->AB(Client::NetworkingManager::AssetPath, id, engine::Storage::Root(), nullptr, Quick(),
                   [&direct](const HTTP::Body&, const HTTP::Headers&, Status s) {
                     ++direct.failures;
                     direct.status = s;
                   },
                   {});
    // Both callbacks write to locals of this loop pass, so both must have run before it ends.
    ASSERT_TRUE(StepUntil([&] { return queued.calls() > 0 && direct.calls() > 0; }));
    EXPECT_EQ(queued.failures, 1);
    EXPECT_EQ(queued.status, Status::errorKyvo);
    EXPECT_EQ(direct.status, Status::errorKyvo);
    EXPECT_TRUE(cap.Contains("[ND] refused to download the bundle \"" + std::string(id) + "\""));
    EXPECT_TRUE(cap.Contains("[ND] refused to store the bundle \"" + std::string(id) + "\""));
  }
  EXPECT_TRUE(server->Requests().empty());
  EXPECT_EQ(ReadFile(folder / "outside"), "keep");
  EXPECT_TRUE(fs::is_empty(engine::Storage::Root()));
}

// The file system refuses files larger than `bytes` while it lives (a disk that fills up).
struct FileSizeLimit {
  rlimit saved{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without privileges. The limit holds for the whole process, so it
    // also reaches writes made on the network thread.
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the size limit only; SIGXFSZ stays ignored for the rest of the process.
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

TEST_F(Cache, ABundleThatCannotBeStoredIsAFailedDownload) {
  const std::string old = "the good old bundle";
  struct Case {
    const char* name;
    bool folderAtTheName;
    const char* logged;
  };
  // The two cases fail at different steps: the first while the body is being written, the second
  // when the complete temporary file is moved to its final name, since a file can't be renamed
  // over a folder.
  const Case cases[] = {
      {"disk full over an older copy", false, "[ND] writing car1 failed"},
      {"a folder at the bundle's name", true, "[ND] can't move car1 into the cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case leaves a file or a folder at this name, and remove_all clears either.
    fs::remove_all(CacheFile("car1"));
    if (c.folderAtTheName) fs::create_directories(CacheFile("car1") / "inside");
    else WriteFile(CacheFile("car1"), old);
    engine::LogCapture cap;
    Outcome o;
    {
      // Held in an optional so that the limit exists only in the disk-full case, and in its own
      // block so that it is lifted before the checks and the next case write files.
      std::optional<FileSizeLimit> full;
      if (!c.folderAtTheName) full.emplace(100000);  // the bundle is 300 kB
      auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
      // The facade takes no controls from the test, so its own retries and timeouts apply and the
      // wait is longer than usual.
      ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }, 20));
    }
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.status, Status::errorKyvo);
    EXPECT_TRUE(cap.Contains(c.logged));
    if (c.folderAtTheName) EXPECT_TRUE(fs::is_directory(CacheFile("car1") / "inside"));
    else EXPECT_EQ(ReadFile(CacheFile("car1")), old);
    EXPECT_TRUE(HiddenFiles().empty());
  }
  // Room again: the next download stores the bundle.
  fs::remove_all(CacheFile("car1"));
  Outcome o;
  auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }, 20));
  EXPECT_EQ(o.successes, 1);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == ReadFile(content / "bundles" / "common" / "car1.glb"));
}

// At 300000 bytes per second the 300000-byte bundle takes about a second, long enough to clear the
// cache in the middle of it.
TEST_F(Cache, ClearingTheCacheDuringADownloadLetsTheDownloadFinish) {
  WriteFile(CacheFile("small"), "cached media");
  server->AddFault({.pathPrefix = "/api/assets", .bytesPerSecond = 300000});
  Outcome o;
  auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
  // Waits until the temporary file holds some bytes, so the clearing really meets a download in
  // progress.
  ASSERT_TRUE(StepUntil([&] {
    auto hidden = HiddenFiles();
    return !hidden.empty() && fs::file_size(CacheFile(hidden[0])) > 0;
  }));
  Base::Cache::CacheManager::ClearCache();
  EXPECT_FALSE(fs::exists(CacheFile("small")));
  // Clearing removes finished items but must spare the hidden temporary file, which the running
  // download still has to move into place.
  EXPECT_EQ(HiddenFiles().size(), 1u);
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }, 10));
  EXPECT_EQ(o.successes, 1);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == ReadFile(content / "bundles" / "common" / "car1.glb"));
  EXPECT_TRUE(HiddenFiles().empty());
}

TEST_F(Cache, ACancelledBundleDownloadLeavesNothingBehind) {
  server->AddFault({.pathPrefix = "/api/assets", .bytesPerSecond = 100000});
  Outcome o;
  auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
  // Cancelled once part of the body is on disk.
  ASSERT_TRUE(StepUntil([&] {
    auto hidden = HiddenFiles();
    return !hidden.empty() && fs::file_size(CacheFile(hidden[0])) > 0;
  }));
  // The value of the queued result is itself a function, and calling it cancels the request.
  queued.value()();
  ASSERT_TRUE(StepUntil([&] { return HTTP::Request::ConcurrentRequests() == 0; }));
  // Keeps stepping after the request has ended, so that a late callback or a late file would still
  // be noticed. Cancelling calls neither the success nor the failure callback.
  StepFor(0.2);
  EXPECT_EQ(o.calls(), 0);
  EXPECT_FALSE(fs::exists(CacheFile("car1")));
  EXPECT_TRUE(HiddenFiles().empty());
}

// The bundle counterpart of the vanished media copy: the 304 is useless without a file, so a
// second request with checksum 0 must fetch the bundle. The delay applies once, so the retry is
// answered at full speed.
TEST_F(Cache, ANotModifiedBundleWhoseFileVanishedIsFetchedAgain) {
  const std::string bundle = ReadFile(content / "bundles" / "common" / "car1.glb");
  WriteFile(CacheFile("car1"), bundle);
  server->AddFault({.pathPrefix = "/api/assets", .times = 1, .stallAfterBytes = 0, .stallSeconds = 0.3});
  Outcome o;
  auto queued = network->GetAssetAsync("car1", o.Stored(), o.Fail());
  ASSERT_TRUE(StepUntil([&] { return queued.done(); }));
  fs::remove(CacheFile("car1"));
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.successes, 1);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == bundle);
  auto seen = RequestsTo(*server, "/api/assets/fetch");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, 304);
  EXPECT_EQ(HeaderOf(seen[1], "Asset-checksum"), "0");
  EXPECT_EQ(seen[1].status, 200);
}

// Before the length is known, progress reads 1. Once it is known and no data has arrived, progress
// is 1 / 2500000, so tiny but not zero. The log rounds 2500000 bytes down to 2 mb.
TEST(BundleSink, ProgressIsWholeUntilTheLengthIsKnown) {
  HTTP::CustomAssetBundleDownloadHandler sink("/nonexistent/final", "/nonexistent/.tmp", "car1");
  EXPECT_EQ(sink.GetProgress(), 1.0f);
  engine::LogCapture cap;
  sink.ReceiveContentLength(2'500'000);
  EXPECT_TRUE(cap.Has("[ND] <b>car1</b> <i>2 mb  (2500000)</i>"));
  EXPECT_FLOAT_EQ(sink.GetProgress(), 1.0f / 2'500'000);
}

using Secrets = NetFixture;

// The code sent is one the test server accepts, so this covers a successful validation. The logged
// address must show the code as ***, and no captured line may contain the code or the session
// token, which travels in the Authorization header.
TEST_F(Secrets, PasscodesAndTokensNeverReachTheLog) {
  engine::LogCapture cap;
  Outcome o;
  network->GET("api/passcode/validate?code=zq9secret", o.Success(), o.Fail());
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.body, R"({"code":200})");
  EXPECT_TRUE(cap.Contains("api/passcode/validate?code=***"));
  for (const auto& line : cap.Texts()) {
    EXPECT_EQ(line.find("zq9secret"), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

}  // namespace
