/*
 * Escapes and unescapes text byte by byte, builds form bodies on top of that escaping, and leaves
 * relative address resolution to libcurl's URL parser. The functions share no changing state and
 * work on copies of their input.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <regex>

namespace engine {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Gives 0 to 15, or -1 for a character that is not a hex digit; 'b' and 'B' both give 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeURL(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type matters: a negative char would index outside the digits below. A space,
  // 0x20, gives digits[2] and digits[0], so "%20".
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

std::string UnescapeURL(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Two characters must follow the '%'. "%41" gives 4 * 16 + 1 = 65, 'A', while a trailing "%4"
    // is copied as it is.
    if (c == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // Decoded bytes never get here, so "%2B" stays a plus even when plusIsSpace is set.
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::string FormEncode(const std::vector<HttpField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    // Every field adds at least its '=', so out is empty only before the first one.
    if (!out.empty()) out.push_back('&');
    out += EscapeURL(f.key);
    out.push_back('=');
    out += EscapeURL(f.value);
  }
  return out;
}

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference) {
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> result;
  std::string baseText(base), referenceText(reference);
  // The base must be absolute on its own; then the reference is resolved against it.
  if (curl_url_set(url, CURLUPART_URL, baseText.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, referenceText.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
      // The text belongs to libcurl, so it is copied before curl_free.
      result = text;
      curl_free(text);
    }
  }
  curl_url_cleanup(url);
  return result;
}

std::string RedactUrl(std::string_view url) {
  // Group 1 holds the separator, the name and the '=', which are put back: "?token=abc&x=1"
  // becomes "?token=***&x=1".
  static const std::regex secret("([?&](code|passcode|password|token)=)[^&#]*", std::regex::icase);
  return std::regex_replace(std::string(url), secret, "$1***");
}

}  // namespace engine
