/*
 * Small file, text and request-log helpers, and the start and stop of the one devserver a test
 * suite shares. The server and its content folder are static members, so StartServer() must have
 * succeeded before SetUp() uses the server, and StopServer() ends both.
 */
#include "tests/support/DevServerFixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>

#include "platform/core/MainThread.h"

namespace testsupport {

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  // Keeps the low byte of each 32-bit draw; the standard fixes the engine's sequence, so a seed
  // gives the same bytes on each platform.
  for (auto& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

fs::path FreshFolder(const std::string& what) {
  // Seeded once per process and then advanced, so repeated calls with the same name get different
  // folders.
  static std::mt19937_64 random(std::random_device{}());
  fs::path p = fs::temp_directory_path() / ("vellmora-" + what + "-" + std::to_string(random()));
  fs::create_directories(p);
  return p;
}

std::optional<std::string> HeaderOf(const devserver::RequestRecord& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return v;
  return std::nullopt;
}

std::vector<devserver::RequestRecord> RequestsTo(const devserver::DevServer& server, const std::string& path) {
  std::vector<devserver::RequestRecord> out;
  for (auto& r : server.Requests())
    if (r.path == path) out.push_back(r);
  return out;
}

void DevServerSuite::StartServer(const std::string& name, const std::function<void(const fs::path& content)>& fill) {
  content = FreshFolder(name);
  if (fill) fill(content);
  server = std::make_unique<devserver::DevServer>(devserver::Options{.contentDir = content, .mailDir = (content / "mail").string()});
  ASSERT_TRUE(server->Start());
}

void DevServerSuite::StopServer() {
  // The server goes before the folder it serves; its mail folder lies inside and goes too. The
  // error code keeps a failed removal from throwing.
  server.reset();
  std::error_code ec;
  fs::remove_all(content, ec);
}

void DevServerSuite::SetUp() {
  engine::MainThread::SetCurrentAsMain();
  server->ClearFaults();
  server->ClearRequests();
}

}  // namespace testsupport
