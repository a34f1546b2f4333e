/*
 * Resolves a video address to something the player can open. VideoMediaName decides the route: an
 * empty name hands the address back unchanged, otherwise the media request runs and its success
 * yields the cache path. The callbacks and the returned handle share one Pending record, which
 * settles whether the answer or the cancellation came first.
 */
#include "ui/VideoSource.h"

#include <memory>

#include "core/Hub.h"
#include "net/CacheManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/net/Url.h"

namespace Kit::UI {

namespace {
constexpr std::string_view kMediaAddress = "api/cars/media?";
}  // namespace

// The name parameter may stand anywhere in the query: "/api/cars/media?id=3&name=a%20b" loses its
// slash and prefix, skips "id=3" and yields "a b". An empty name counts as no media address.
std::string VideoMediaName(const std::string& url) {
  std::string_view rest(url);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.substr(0, kMediaAddress.size()) != kMediaAddress) return {};
  rest.remove_prefix(kMediaAddress.size());
  while (!rest.empty()) {
    const size_t end = rest.find('&');
    std::string_view pair = rest.substr(0, end);
    if (pair.substr(0, 5) == "name=") return engine::UnescapeURL(pair.substr(5), true);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

std::function<void()> FetchVideo(const std::string& url, std::function<void(const std::string&)> ready,
                                 std::function<void()> failed) {
  struct Pending {
    bool cancelled = false;  // by the caller
    bool answered = false;
    std::function<void()> cancel;
  };
  auto pending = std::make_shared<Pending>();
  auto stop = [pending] {
    // Cancelling twice, or after the network has answered, does nothing.
    if (pending->cancelled || pending->answered) return;
    pending->cancelled = true;
    if (auto cancel = std::move(pending->cancel)) cancel();
  };
  const std::string name = VideoMediaName(url);
  if (name.empty()) {
    // Posting instead of calling directly lets the caller store the handle before the callback
    // runs, and the flag is checked again at that moment.
    engine::MainThread::Post([pending, url, ready] {
      if (!pending->cancelled && ready) ready(url);
    });
    return stop;
  }
  auto* network = Client::C::NetworkingManager();
  const std::string path = Base::Cache::CacheManager::GetPath(name);
  if (!network || path.empty()) {
    engine::Log::Error("[MEDIA] the video \"" + name + "\" cannot be fetched");
    engine::MainThread::Post([pending, failed] {
      if (!pending->cancelled && failed) failed();
    });
    return stop;
  }
  auto queued = network->GetMediaAsync(
      name,
      [pending, path, ready](const Base::Networking::HTTP::Body&, const Base::Networking::HTTP::Headers&) {
        if (pending->cancelled) return;
        pending->answered = true;
        pending->cancel = nullptr;
        // The body is not needed here, since the player opens the file by its path.
        if (ready) ready(path);
      },
      [pending, name, failed](Base::Networking::HTTP::Status) {
        if (pending->cancelled) return;
        pending->answered = true;
        pending->cancel = nullptr;
        engine::Log::Error("[MEDIA] the video \"" + name + "\" could not be fetched");
        if (failed) failed();
      });
  // The request's cancel function arrives separately and may come after the answer or after a
  // cancellation. An answered request has no use for it, a cancelled one calls it at once, and
  // otherwise it is stored for stop.
  queued.Then([pending](const engine::Async<std::function<void()>>& a) {
    if (!a.ok() || !a.value() || pending->answered) return;
    // Cancelled while the request was being queued: it is cancelled now.
    if (pending->cancelled) a.value()();
    else pending->cancel = a.value();
  });
  return stop;
}

}  // namespace Kit::UI
