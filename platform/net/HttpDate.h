#pragma once
// Dates as HTTP headers carry them ("Retry-After", "Last-Modified"): the IMF-fixdate form,
// "Sun, 06 Nov 1994 08:49:37 GMT", always in UTC.
#include <ctime>
#include <optional>
#include <string>

namespace engine {

// The moment an HTTP date names, as seconds since the epoch; nothing when the text is not one.
std::optional<std::time_t> ParseHttpDate(const std::string& text);

}  // namespace engine
