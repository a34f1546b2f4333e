/*
 * Reads the date with strptime; timegm, unlike mktime, ignores the local time zone.
 */
#include "platform/net/HttpDate.h"

namespace engine {

std::optional<std::time_t> ParseHttpDate(const std::string& text) {
  std::tm tm{};
  if (!strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm)) return std::nullopt;
  return timegm(&tm);
}

}  // namespace engine
