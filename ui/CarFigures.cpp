/*
 * Turns raw stock texts and numbers into display strings and builds the address of a car's page.
 * The quantity functions first pass their text through WholeNumber, then through a grouping
 * pattern, so an unreadable quantity is formatted as 0 rather than reported. Lower and
 * ProfileAddress work on bytes: the first reads UTF-8 pairs, the second percent-encodes. Nothing
 * here keeps state between calls.
 */
#include "ui/CarFigures.h"

#include <charconv>
#include <cstdio>

#include "platform/text/TextFormat.h"

namespace CarFigures {

int64_t WholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars accepts a minus but no plus sign, so a leading plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12500" gives 12500, while "12 500", "12.5" and a number
  // beyond int64_t give 0.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

std::string Price(int64_t value) { return engine::text::Format("{0:### ### ### Kč}", value); }
std::string Kilometres(std::string_view text) { return engine::text::Format("{0:### ### ### km}", WholeNumber(text)); }
std::string EngineVolume(std::string_view text) {
  return engine::text::Format("{0:### ### ### ccm}", WholeNumber(text));
}
std::string EnginePower(std::string_view text) { return engine::text::Format("{0:### ### ### kW}", WholeNumber(text)); }

std::string InService(std::string_view text) {
  engine::text::DateTime date;
  if (!engine::text::TryParseDate(text, date)) return {};
  return engine::text::FormatDate(date, "MM/yyyy");
}

std::string Lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      continue;
    }
    // Two-byte Latin letters: À-Þ (C3 80-9E) and the Latin Extended-A pairs (C4-C5, upper even).
    if (i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      // 0x97 is the multiplication sign, which has no lower case; the other letters lie 0x20 below
      // theirs, so É (C3 89) becomes é (C3 A9).
      if (c == 0xC3 && d >= 0x80 && d <= 0x9E && d != 0x97) {
        out += static_cast<char>(c);
        out += static_cast<char>(d + 0x20);
        ++i;
        continue;
      }
      if ((c == 0xC4 || c == 0xC5) && d >= 0x80 && d <= 0xBF) {
        // Joins the payload bits of both bytes: Č (C4 8C) gives 0x10C.
        const unsigned cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
        // U+0100..U+0137 and U+014A..U+0177: upper case at even code points; U+0139..U+0148 and
        // U+0179..U+017E: upper case at odd ones.
        unsigned lower = cp;
        if ((cp <= 0x137 || (cp >= 0x14A && cp <= 0x177)) && cp % 2 == 0) lower = cp + 1;
        else if (((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) && cp % 2 == 1) lower = cp + 1;
        // Encoded anew because adding one can change the lead byte: 0x13F (C4 BF) becomes 0x140
        // (C5 80).
        out += static_cast<char>(0xC0 | (lower >> 6));
        out += static_cast<char>(0x80 | (lower & 0x3F));
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::optional<std::string> ProfileAddress(std::string_view site, std::string_view carId) {
  if (carId.empty()) return std::nullopt;
  if (site.rfind("https://", 0) != 0 && site.rfind("http://", 0) != 0) return std::nullopt;
  std::string address(site);
  if (!address.empty() && address.back() != '/') address += '/';
  address += "redirect/";
  // The id is one path segment: everything but the unreserved characters is percent-encoded.
  for (const char ch : carId) {
    // Unsigned, since a negative char would be widened and print as more than two hex digits.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      address += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      address += hex;
    }
  }
  // "." and ".." would name another path, not a car.
  if (carId == "." || carId == "..") return std::nullopt;
  address += '/';
  return address;
}

}  // namespace CarFigures
