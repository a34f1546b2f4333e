/*
 * Exercises the storage layer against real files: atomic writes and listing, MD5 digests, typed
 * preferences, and the credential store with its migration out of plain preferences. A shared
 * fixture makes a new temporary folder before each test and deletes it afterwards, and aliases of
 * that one class give each area its own suite name. Where persistence matters, a test opens a
 * second object on the same path, so that it sees the disk and not memory. Environment variables
 * and the storage root belong to the whole process, so the tests that change them note the old
 * environment values first.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/FileMd5.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

class TempFolder : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the X characters, so it needs the string's own writable
  // buffer. If it fails, the assertion leaves dir empty and gtest skips the test body.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellmora-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // With an error code, remove_all reports trouble without throwing, so a failed cleanup cannot
    // fail a test that passed.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string At(const std::string& name) const { return Storage::Join(dir, name); }
  // Goes around Files, so tests can plant content that class did not write. The temporary stream
  // closes at the end of the statement, so the bytes are readable on the next line. The parent
  // folder must already exist.
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Keeps only the permission bits. If stat fails, the zeroed struct gives 0, which matches none
  // of the modes the tests expect.
  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }
  std::string dir;
};

using Folders = TempFolder;
using FileOps = TempFolder;
using Checksum = TempFolder;
using Prefs = TempFolder;
using Credentials = TempFolder;

TEST_F(Folders, CacheRootFollowsXdgAndOverride) {
  const char* old = std::getenv("XDG_CACHE_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old only
  // tells whether the variable was set at all.
  std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  Storage::SetRoot("");
  EXPECT_EQ(Storage::Root(), At("vellmora"));
  EXPECT_TRUE(Files::IsFolder(At("vellmora")));

  // Neither custom nor custom/cache exists yet, so both levels must be created, and the trailing
  // slash must not show up in Root.
  Storage::SetRoot(At("custom/cache/"));
  EXPECT_EQ(Storage::Root(), At("custom/cache"));
  EXPECT_TRUE(Files::IsFolder(At("custom/cache")));

  Storage::SetRoot("");
  if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
}

// A plain name is a single path component. The backslash form is refused too, although Linux would
// accept it as an ordinary character in a file name.
TEST(StorageNames, PlainNamesOnly) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"photo 1.jpg", true}, {".hidden", true}, {"", false},     {".", false},
               {"..", false},         {"a/b", false},    {"/abs", false}, {"..\\up", false}};
  for (const auto& c : cases) EXPECT_EQ(Storage::IsPlainName(c.name), c.plain) << c.name;
  EXPECT_EQ(Storage::Join("/a/", "b"), "/a/b");
  EXPECT_EQ(Storage::Join("/a", "b"), "/a/b");
}

TEST_F(FileOps, WriteReadMoveDeleteList) {
  std::string a = At("a.bin");
  // The second write is longer than the first and must replace it whole: "second, longer" is 14
  // bytes.
  ASSERT_TRUE(Files::WriteAtomic(a, std::string("first")));
  ASSERT_TRUE(Files::WriteAtomic(a, std::string("second, longer")));
  EXPECT_EQ(Files::ReadText(a).value(), "second, longer");
  EXPECT_EQ(Files::Size(a).value(), 14u);

  ASSERT_TRUE(Files::WriteAtomic(At("b.bin"), std::string("bb")));
  ASSERT_TRUE(Files::Move(At("b.bin"), a));  // replaces the existing file
  EXPECT_EQ(Files::ReadText(a).value(), "bb");
  EXPECT_FALSE(Files::Exists(At("b.bin")));

  fs::create_directory(At("sub"));
  WriteRaw(At("sub/inner"), "x");
  WriteRaw(At("c"), "ccc");
  fs::create_symlink(a, At("link"));
  // The folder now holds a.bin, c, sub and link. Only the two regular files come back, ordered by
  // name, and a.bin counts 2 bytes because the move put "bb" there.
  auto list = Files::List(dir);
  ASSERT_EQ(list.size(), 2u);  // no temporary files, subfolders or links
  EXPECT_EQ(list[0].name, "a.bin");
  EXPECT_EQ(list[0].size, 2u);
  EXPECT_EQ(list[1].name, "c");
  EXPECT_EQ(list[1].size, 3u);

  EXPECT_TRUE(Files::Delete(a));
  EXPECT_TRUE(Files::Delete(a));  // already gone
  EXPECT_FALSE(Files::Exists(a));
  std::string error;
  EXPECT_FALSE(Files::Read(a, &error).has_value());
  EXPECT_FALSE(error.empty());
  // WriteAtomic does not create parent folders; a missing one is a failure.
  EXPECT_FALSE(Files::WriteAtomic(At("missing/x"), std::string("x"), &error));
}

TEST_F(FileOps, IdentityChangesWithContent) {
  std::string p = At("f");
  Files::WriteAtomic(p, std::string("one"));
  // Both contents are 3 bytes long, so size alone could not tell them apart. The identity must
  // hold still while the file is untouched and change once an atomic write has replaced it.
  auto first = Files::IdentityOf(p);
  ASSERT_TRUE(first);
  EXPECT_EQ(Files::IdentityOf(p), first);
  Files::WriteAtomic(p, std::string("two"));  // same size, new file
  EXPECT_NE(Files::IdentityOf(p), first);
  EXPECT_FALSE(Files::IdentityOf(At("none")));
}

// A writer killed at any moment leaves the old complete file (and at most a hidden temporary).
TEST_F(FileOps, KilledWriterNeverLeavesHalfAFile) {
  std::string target = At("bundle");
  // The old content is 1 MiB of 'A' and the new one 64 MiB of 'B', so size and bytes both show
  // which version survived.
  const std::string oldBytes(1 << 20, 'A');
  ASSERT_TRUE(Files::WriteAtomic(target, oldBytes));
  for (int round = 0; round < 3; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must never leave this loop, or it would carry on with the remaining tests as a
    // second copy of the runner.
    if (child == 0) {
      std::string big(64 << 20, 'B');
      for (;;) Files::WriteAtomic(target, big);
    }
    // Kill as soon as the child is in the middle of a write: some file in the folder is neither
    // absent nor the old complete one.
    bool midWrite = false;
    // Up to 20000 polls with 200 microseconds of sleep give the child at least 4 seconds to show
    // progress.
    for (int i = 0; i < 20000 && !midWrite; ++i) {
      for (const auto& f : Files::List(dir))
        if (f.size != oldBytes.size()) midWrite = true;
      if (!midWrite) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // SIGKILL cannot be caught, so the child gets no chance to clean up. waitpid makes sure it is
    // gone before the file is read, and midWrite is asserted only after that, so a failure leaves
    // no writer running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(midWrite);
    auto bytes = Files::ReadText(target).value();
    bool wholeOld = bytes == oldBytes;
    bool wholeNew = bytes.size() == (64u << 20) && bytes.find_first_not_of('B') == std::string::npos;
    EXPECT_TRUE(wholeOld || wholeNew) << "size " << bytes.size();
    // Puts the 1 MiB file back, because the next round recognises progress by a size that differs
    // from it.
    Files::WriteAtomic(target, oldBytes);
  }
}

TEST_F(Checksum, KnownDigests) {
  WriteRaw(At("empty"), "");
  WriteRaw(At("abc"), "abc");
  EXPECT_EQ(FileMd5(At("empty")).value(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FileMd5(At("abc")).value(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");

  // Spans several buffer fills, with a partial one at the end.
  std::string big(kFileMd5BufferSize * 2 + 12345, '\0');
  // The shift term adds one every 512 bytes, so neighbouring blocks differ: byte 0 is 0, while
  // byte 512 is 1 because 512 * 131 is a multiple of 256.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
  WriteRaw(At("big"), big);
  EXPECT_EQ(FileMd5(At("big")).value(), Md5Hex(big));

  std::string error;
  EXPECT_FALSE(FileMd5(At("missing"), &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST_F(Prefs, TypedValuesSurviveSaveAndReopen) {
  // The prefs folder does not exist yet, so Save has to create it.
  std::string path = At("prefs/preferences.json");
  {
    // This object is gone before the next one opens the path, so the later reads show what Save
    // wrote.
    Preferences p(path);
    p.SetString("name", "Škoda \"Octavia\"");
    p.SetInt("performanceTier", 2);
    p.SetFloat("volume", 0.25f);
    // A whole float must be stored so that it still reads as a float. Written as a bare 2 it would
    // come back as an integer, and the GetInt check below would return 2 instead of its fallback.
    p.SetFloat("whole", 2.0f);
    p.SetString("gone", "x");
    p.Delete("gone");
    ASSERT_TRUE(p.Save());
  }
  Preferences p(path);
  EXPECT_EQ(p.GetString("name"), "Škoda \"Octavia\"");
  EXPECT_EQ(p.GetInt("performanceTier"), 2);
  EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.25f);
  EXPECT_FLOAT_EQ(p.GetFloat("whole"), 2.0f);
  EXPECT_EQ(p.GetInt("whole", -1), -1);  // a float is not an integer
  // The other direction is allowed: an integer widens to a float. A number is not turned into a
  // string, so that getter returns its fallback.
  EXPECT_FLOAT_EQ(p.GetFloat("performanceTier"), 2.0f);
  EXPECT_EQ(p.GetString("performanceTier", "fb"), "fb");
  EXPECT_FALSE(p.Has("gone"));
  EXPECT_EQ(p.GetInt("absent", 7), 7);
}

TEST_F(Prefs, UnsavedChangesStayOffDiskAndCorruptFileStartsEmpty) {
  std::string path = At("preferences.json");
  Preferences p(path);
  p.SetInt("TutorialFlag", 1);
  EXPECT_FALSE(Files::Exists(path));
  // Nothing was saved, so reloading from the absent file drops the value held in memory.
  p.Reload();
  EXPECT_FALSE(p.Has("TutorialFlag"));

  WriteRaw(path, "{\"TutorialFlag\": 1, trailing garbage");
  // The capture must exist before the object is built, because the constructor is what reads the
  // file and logs. The text begins with a valid pair, yet no key may be kept from it.
  LogCapture cap;
  Preferences broken(path);
  EXPECT_TRUE(broken.Keys().empty());
  EXPECT_TRUE(cap.Contains("[PREFS]"));
}

TEST_F(Credentials, OwnerOnlyFileAndNothingLogged) {
  std::string folder = At("credentials");
  fs::create_directory(folder);
  chmod(folder.c_str(), 0755);  // an older, looser folder gets tightened
  LogCapture cap;
  CredentialStore store(folder, CredentialStore::Backend::File);
  EXPECT_FALSE(store.Get("SavedToken"));
  ASSERT_TRUE(store.Set("SavedToken", "tok-secret-123"));
  EXPECT_EQ(store.Get("SavedToken").value(), "tok-secret-123");
  EXPECT_EQ(ModeOf(store.FilePath("SavedToken")), 0600u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  ASSERT_TRUE(store.Set("SavedToken", "tok-2"));
  EXPECT_EQ(store.Get("SavedToken").value(), "tok-2");
  EXPECT_TRUE(store.Delete("SavedToken"));
  EXPECT_FALSE(store.Get("SavedToken"));

  // The key becomes part of a file name. Followed literally, this one would land one level above
  // the credentials folder, which is where the next line looks.
  EXPECT_FALSE(store.Set("../escape", "x"));
  EXPECT_FALSE(Files::Exists(At("escape")));
  EXPECT_FALSE(cap.Contains("tok-secret-123"));
  EXPECT_FALSE(cap.Contains("tok-2"));
}

// Without a session bus the store must not wait on one: it falls back to the owner-only file.
TEST_F(Credentials, NoSessionBusFallsBackToFile) {
  std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Bus clients can also find a socket under XDG_RUNTIME_DIR when the address is unset, so the
  // variable points at a folder without one.
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  CredentialStore store(At("credentials"), CredentialStore::Backend::Auto);
  EXPECT_FALSE(store.UsesSecretService());
  ASSERT_TRUE(store.Set("SavedToken", "t"));
  EXPECT_EQ(ModeOf(store.FilePath("SavedToken")), 0600u);
  // The bus address is already unset, so only an old value needs putting back. The runtime folder
  // was overwritten and must be unset if there was none.
  if (!bus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(Credentials, MigrationMovesTokenOutOfPlainPreferences) {
  std::string prefsPath = At("preferences.json");
  CredentialStore store(At("credentials"), CredentialStore::Backend::File);
  {
    Preferences p(prefsPath);
    p.SetString("SavedToken", "old-plain-token");
    p.SetInt("performanceTier", 1);
    p.Save();
  }
  Preferences prefs(prefsPath);
  LogCapture cap;
  EXPECT_TRUE(MigrateCredential(prefs, store, "SavedToken"));
  EXPECT_EQ(store.Get("SavedToken").value(), "old-plain-token");
  // A fresh object shows that the migration saved the removal to disk and left the other key
  // alone.
  Preferences reread(prefsPath);
  EXPECT_FALSE(reread.Has("SavedToken"));
  EXPECT_EQ(reread.GetInt("performanceTier"), 1);
  EXPECT_FALSE(cap.Contains("old-plain-token"));
  EXPECT_FALSE(MigrateCredential(prefs, store, "SavedToken"));  // nothing left to move

  // A token already in the store is newer than a plain one; the plain copy is dropped.
  prefs.SetString("SavedToken", "stale");
  // True here means that a plain copy was dealt with, even though the stored token did not change.
  EXPECT_TRUE(MigrateCredential(prefs, store, "SavedToken"));
  EXPECT_EQ(store.Get("SavedToken").value(), "old-plain-token");
  EXPECT_FALSE(prefs.Has("SavedToken"));
}

TEST_F(Credentials, MigrationKeepsPlainTokenWhenStoreRefuses) {
  // A regular file sits where the store needs its folder, so Set cannot succeed. The plain token
  // may be removed only after the store has accepted it, otherwise the only copy would be lost.
  WriteRaw(At("blocked"), "not a folder");
  CredentialStore store(At("blocked"), CredentialStore::Backend::File);
  Preferences prefs(At("preferences.json"));
  prefs.SetString("SavedToken", "keep-me");
  prefs.Save();
  EXPECT_FALSE(MigrateCredential(prefs, store, "SavedToken"));
  EXPECT_EQ(Preferences(At("preferences.json")).GetString("SavedToken"), "keep-me");
}

}  // namespace
