#pragma once
// Where a video of the scene plays from. Scenes name the backend's media files by their media
// address ("api/cars/media?name=vip_showcase"): such a video is fetched through the media cache
// (revalidated by checksum like every media file) and plays from the cached file. Any other
// address plays as it stands.
#include <functional>
#include <string>

namespace Kit::UI {

// The media name of a backend media address; empty for any other address.
std::string VideoMediaName(const std::string& url);

// Calls `ready` with an address the video player can open, or `failed` when the media file cannot
// be fetched. Both run on the main thread, at the earliest on the next frame. The returned handle
// cancels a pending fetch; after it neither callback runs.
std::function<void()> FetchVideo(const std::string& url, std::function<void(const std::string&)> ready,
                                 std::function<void()> failed);

}  // namespace Kit::UI
