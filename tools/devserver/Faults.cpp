// Reading and writing fault rules in their command-line and JSON forms.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <sstream>

#include "tools/devserver/DevServer.h"

namespace devserver {
namespace {

// Returns false in every case so that a bool helper can report and leave in one statement. The
// optional-returning parsers call it for the message only and return std::nullopt themselves. A
// null error pointer just drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The whole text must be consumed: "12x" stops at the x, so ptr != end and the call fails,
// although out already holds 12. Callers therefore discard the rule after a failure. from_chars
// also accepts "inf" and "nan", which isfinite turns away, so the range checks in Validate never
// meet a NaN.
bool ParseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Same whole-text rule for integers: "2.5" stops at the dot and is refused, and a value too large
// for int fails through ec.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseBool(std::string_view text, bool& out) {
  if (text == "1" || text == "true" || text == "yes" || text == "on") {
    out = true;
    return true;
  }
  if (text == "0" || text == "false" || text == "no" || text == "off") {
    out = false;
    return true;
  }
  return false;
}

// Applies one key/value; value holds the text of a number or boolean.
bool SetField(FaultRule& rule, std::string_view key, std::string_view value, std::string* error) {
  // Yields false after recording the message, so each numeric or boolean field below can end in "?
  // true : bad()".
  auto bad = [&] { return Fail(error, "bad value for " + std::string(key) + ": '" + std::string(value) + "'"); };
  if (key == "name") {
    rule.name = std::string(value);
    return true;
  }
  if (key == "status") return ParseInt(value, rule.status) ? true : bad();
  if (key == "times") return ParseInt(value, rule.times) ? true : bad();
  if (key == "retryAfter") return ParseInt(value, rule.retryAfter) ? true : bad();
  if (key == "stallAfterBytes") return ParseNumber(value, rule.stallAfterBytes) ? true : bad();
  if (key == "stallSeconds") return ParseNumber(value, rule.stallSeconds) ? true : bad();
  if (key == "bytesPerSecond") return ParseNumber(value, rule.bytesPerSecond) ? true : bad();
  if (key == "cutAfterBytes") return ParseNumber(value, rule.cutAfterBytes) ? true : bad();
  if (key == "drop") return ParseBool(value, rule.drop) ? true : bad();
  return Fail(error, "unknown fault field: " + std::string(key));
}

// Runs once all fields are set. It may also change the rule: a prefix "api/cars" becomes
// "/api/cars".
bool Validate(FaultRule& rule, std::string* error) {
  if (rule.pathPrefix.empty()) return Fail(error, "a fault needs a path prefix");
  if (rule.pathPrefix.front() != '/') rule.pathPrefix.insert(rule.pathPrefix.begin(), '/');
  // 0 is let through because it means that no status is forced.
  if (rule.status != 0 && (rule.status < 100 || rule.status > 599))
    return Fail(error, "status must be 100..599: " + std::to_string(rule.status));
  if (rule.times < -1) return Fail(error, "times must be -1 or more");
  if (rule.stallSeconds < 0) return Fail(error, "stallSeconds must not be negative");
  if (rule.bytesPerSecond < 0) return Fail(error, "bytesPerSecond must not be negative");
  return true;
}

// Writes whole values without decimals: 2.0 gives "2", where std::to_string would give "2.000000",
// which ParseInt refuses.
std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error) {
  std::istringstream in{std::string(text)};
  FaultRule rule;
  std::string token;
  // An equals sign in the first word means the prefix was left out, as in "status=404", so the
  // text is refused instead of taking that word as a path.
  if (!(in >> rule.pathPrefix) || rule.pathPrefix.find('=') != std::string::npos) {
    Fail(error, "a fault starts with its path prefix: '" + std::string(text) + "'");
    return std::nullopt;
  }
  while (in >> token) {
    size_t eq = token.find('=');
    // With no equals sign eq is npos, and substr(0, npos) is the whole token. Only the first
    // equals sign splits, so "name=a=b" gives the value "a=b". Both views point into token and are
    // valid only until the next read.
    std::string_view key = std::string_view(token).substr(0, eq);
    std::string_view value =
        eq == std::string::npos ? std::string_view("true") : std::string_view(token).substr(eq + 1);
    // A bare word is accepted for drop alone, which then takes the default value "true".
    if (eq == std::string::npos && key != "drop") {
      Fail(error, "expected key=value: '" + token + "'");
      return std::nullopt;
    }
    if (!SetField(rule, key, value, error)) return std::nullopt;
  }
  if (!Validate(rule, error)) return std::nullopt;
  return rule;
}

std::optional<std::vector<FaultRule>> ParseFaultRules(std::string_view json, std::string* error) {
  // The false argument turns exceptions off; bad input comes back as a discarded value, tested
  // next.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) {
    Fail(error, "faults are not valid JSON");
    return std::nullopt;
  }
  // A single object is wrapped in a list so that one loop handles both forms.
  if (doc.is_object()) doc = nlohmann::json::array({doc});
  if (!doc.is_array()) {
    Fail(error, "faults must be a JSON object or a list of objects");
    return std::nullopt;
  }
  std::vector<FaultRule> rules;
  // One bad item rejects the whole list, so a caller never gets part of it. An empty list succeeds
  // with no rules.
  for (const auto& item : doc) {
    if (!item.is_object()) {
      Fail(error, "every fault must be a JSON object");
      return std::nullopt;
    }
    FaultRule rule;
    for (const auto& [key, value] : item.items()) {
      if (key == "pathPrefix" || key == "name") {
        if (!value.is_string()) {
          Fail(error, key + " must be a string");
          return std::nullopt;
        }
        (key == "name" ? rule.name : rule.pathPrefix) = value.get<std::string>();
        continue;
      }
      // Values are turned back into text so that both forms share SetField and its checks. A JSON
      // 2.0 becomes "2" and fits an integer field, 1 works for drop, and true for status is
      // refused.
      std::string text;
      if (value.is_boolean()) text = value.get<bool>() ? "true" : "false";
      else if (value.is_number_integer()) text = std::to_string(value.get<long long>());
      else if (value.is_number()) text = Number(value.get<double>());
      else {
        Fail(error, "fault field " + key + " must be a number or boolean");
        return std::nullopt;
      }
      if (!SetField(rule, key, text, error)) return std::nullopt;
    }
    if (!Validate(rule, error)) return std::nullopt;
    rules.push_back(std::move(rule));
  }
  return rules;
}

// Fields at their "off" value are left out, since parsing starts from the same defaults. The tests
// differ because the defaults do: times=0 and stallAfterBytes=0 are real settings and are written,
// while a stallSeconds of 0 is the default and is not.
std::string ToString(const FaultRule& rule) {
  std::string text = rule.pathPrefix;
  if (!rule.name.empty()) text += " name=" + rule.name;
  if (rule.status) text += " status=" + std::to_string(rule.status);
  if (rule.times >= 0) text += " times=" + std::to_string(rule.times);
  if (rule.retryAfter >= 0) text += " retryAfter=" + std::to_string(rule.retryAfter);
  if (rule.stallAfterBytes >= 0) text += " stallAfterBytes=" + Number(rule.stallAfterBytes);
  if (rule.stallSeconds > 0) text += " stallSeconds=" + Number(rule.stallSeconds);
  if (rule.bytesPerSecond > 0) text += " bytesPerSecond=" + Number(rule.bytesPerSecond);
  if (rule.cutAfterBytes >= 0) text += " cutAfterBytes=" + Number(rule.cutAfterBytes);
  if (rule.drop) text += " drop";
  return text;
}

}  // namespace devserver
