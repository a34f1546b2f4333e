#pragma once
// Percent-encoding, form bodies and address resolution.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpField {
  std::string key;
  std::string value;
};

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~ (a space
// becomes %20), so the result is safe as a query value, a form value or a path segment.
std::string EscapeURL(std::string_view text);
// Decodes %XX sequences; with `plusIsSpace` a '+' becomes a space (form bodies, query strings).
// A malformed sequence is kept as it stands.
std::string UnescapeURL(std::string_view text, bool plusIsSpace = false);
// "k1=v1&k2=v2" in the given order, keys and values escaped; repeated keys stay repeated.
std::string FormEncode(const std::vector<HttpField>& fields);

// Resolves `reference` against the absolute address `base` by the rules for relative references
// (an absolute reference stands as it is; a relative one replaces the last segment of the base's
// path unless that ends with "/"). Nothing when `base` is not an absolute address or the result
// is not a valid address.
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference);

// The address as it may be logged: the values of secret query parameters (code, passcode,
// password, token; any letter case) become "***".
std::string RedactUrl(std::string_view url);

}  // namespace engine
