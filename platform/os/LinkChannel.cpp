/*
 * Passes a link from a second launch to the running instance over a Unix socket, and registers the
 * scheme with the desktop so that links start the application. HandOver and Listen find each other
 * through SocketPath, which both derive from the data folder. Call HandOver first and Listen only
 * when it fails, because Listen removes whatever socket is at that path. A background thread reads
 * one link per connection and passes it to DeepLinks::Activate. RegisterScheme and
 * UnregisterScheme are separate from the socket and only write or remove a desktop entry.
 */
#include "platform/os/LinkChannel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/Log.h"
#include "platform/os/DeepLinks.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#define VELLMORA_LINK_SOCKET 1
#endif

namespace engine::os {

namespace fs = std::filesystem;

namespace {
constexpr size_t kMaxLink = 4096;  // longer messages are not links
}  // namespace

std::string LinkChannel::SocketPath(const std::string& dataFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  std::error_code ec;
  // Different spellings of one folder, such as "data" and "./data", must give the same hash. The
  // weak form also accepts a folder that does not exist yet.
  fs::path folder = fs::weakly_canonical(fs::absolute(dataFolder), ec);
  if (ec) folder = dataFolder;
  const size_t hash = std::hash<std::string>{}(folder.string());
  char name[64];
  // The name is 9 + 16 + 5 = 30 characters with a 64-bit hash, well within the buffer.
  std::snprintf(name, sizeof name, "vellmora-%016zx.sock", hash);
  return (fs::path(runtime) / name).string();
}

#if VELLMORA_LINK_SOCKET

namespace {
bool Address(const std::string& path, sockaddr_un& addr) {
  // sun_path is a small fixed array that must also hold the closing zero, so a path exactly as
  // long as the array is refused.
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

// What the listening thread works on. The thread keeps a plain pointer to it, so it must live
// until the thread is joined; stop is atomic because the destructor sets it from another thread.
struct LinkChannel::State {
  int fd = -1;
  std::string path;
  std::atomic<bool> stop{false};
  std::thread thread;
};

bool LinkChannel::HandOver(const std::string& dataFolder, const std::string& url) {
  sockaddr_un addr;
  if (!Address(SocketPath(dataFolder), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string message = url + "\n";
    // The newline marks the end of the link. MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE. True means that the socket took all the bytes, not that the link was
    // acted on.
    sent = send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
  }
  close(fd);
  return sent;
}

std::unique_ptr<LinkChannel> LinkChannel::Listen(const std::string& dataFolder) {
  sockaddr_un addr;
  const std::string path = SocketPath(dataFolder);
  if (!Address(path, addr)) {
    Log::Warning("[OS] no runtime folder for the link socket; links reach only new windows");
    return nullptr;
  }
  // A socket left by an instance that ended without removing it answers nobody: replace it.
  ::unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    if (fd >= 0) close(fd);
    Log::Warning("[OS] the link socket " + path + " cannot be opened");
    return nullptr;
  }
  std::unique_ptr<LinkChannel> channel(new LinkChannel());
  channel->state_ = std::make_unique<State>();
  State* s = channel->state_.get();
  s->fd = fd;
  s->path = path;
  // Started last, when the descriptor and the path are already in place.
  s->thread = std::thread([s] {
    while (!s->stop) {
      pollfd p{s->fd, POLLIN, 0};
      // The 200 ms limit lets the loop look at stop again even when nobody connects.
      if (poll(&p, 1, 200) <= 0) continue;
      int client = accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string message;
      char buffer[512];
      pollfd c{client, POLLIN, 0};
      // Each wait for more bytes lasts up to a second, so a silent client can hold up the loop,
      // and the destructor's join, for that long. The size is tested before each read of at most
      // 512 bytes, so a message never grows past 4096 + 512 = 4608.
      while (message.size() <= kMaxLink && poll(&c, 1, 1000) > 0) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        message.append(buffer, static_cast<size_t>(n));
        if (message.find('\n') != std::string::npos) break;
      }
      close(client);
      // The newline counts too: a link of 4095 bytes passes, one of 4096 is dropped.
      if (message.size() > kMaxLink) continue;
      // "a\nb" gives "a". Without a newline, whatever came before the client closed or fell silent
      // is taken as the link.
      if (size_t nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
      // Only the main thread acts on it.
      if (!message.empty()) DeepLinks::Activate(message);
    }
  });
  Log::Info("[OS] listening for links on " + path);
  return channel;
}

// The join comes before the close, as the thread would otherwise poll a descriptor that is closed
// or already reused.
LinkChannel::~LinkChannel() {
  if (!state_) return;
  state_->stop = true;
  if (state_->thread.joinable()) state_->thread.join();
  close(state_->fd);
  ::unlink(state_->path.c_str());
}

#else

struct LinkChannel::State {};
bool LinkChannel::HandOver(const std::string&, const std::string&) { return false; }
std::unique_ptr<LinkChannel> LinkChannel::Listen(const std::string&) { return nullptr; }
LinkChannel::~LinkChannel() = default;

#endif

namespace {
// XDG_DATA_HOME wins over HOME/.local/share; an empty path means that neither is set.
fs::path DesktopEntry() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (dataHome && *dataHome) base = dataHome;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
  else return {};
  return base / "applications" / "vellmora.desktop";
}
}  // namespace

bool RegisterScheme(const std::string& executable) {
  const fs::path entry = DesktopEntry();
  if (entry.empty()) {
    Log::Error("[OS] no applications folder (neither XDG_DATA_HOME nor HOME is set)");
    return false;
  }
  std::error_code ec;
  // The error is not tested here; a folder that could not be made shows up when the file below
  // fails to open.
  fs::create_directories(entry.parent_path(), ec);
  // The executable is quoted as the desktop entry format asks; a path with a quote is refused.
  if (executable.find_first_of("\"`$\\\n") != std::string::npos) {
    Log::Error("[OS] the executable path cannot be written into a desktop entry: " + executable);
    return false;
  }
  const fs::path temporary = entry.string() + ".tmp";
  {
    // The stream lives in its own block so that it is closed before the rename. In the Exec line
    // the desktop replaces %u with the link.
    std::ofstream out(temporary, std::ios::trunc);
    out << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vellmora\n"
           "Comment=Virtual car showrooms\n"
           "Exec=\""
        << executable
        << "\" %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=x-scheme-handler/vellmoraapp;\n";
    if (!out) {
      Log::Error("[OS] the desktop entry " + temporary.string() + " cannot be written");
      return false;
    }
  }
  fs::rename(temporary, entry, ec);
  if (ec) {
    Log::Error("[OS] the desktop entry " + entry.string() + " cannot be put in place");
    fs::remove(temporary, ec);
    return false;
  }
  Log::Info("[OS] vellmoraapp:// links open with " + entry.string());
  return true;
}

bool UnregisterScheme() {
  const fs::path entry = DesktopEntry();
  std::error_code ec;
  // remove gives false without an error when there is no entry, so unregistering twice still
  // succeeds.
  if (entry.empty() || (!fs::remove(entry, ec) && ec)) {
    Log::Error("[OS] the desktop entry cannot be removed");
    return false;
  }
  Log::Info("[OS] vellmoraapp:// links no longer open with Vellmora");
  return true;
}

}  // namespace engine::os
