#pragma once
// Text formatting by the .NET format-string rules, the notation of our interface and log patterns:
// composite format strings ("{0:### ### ### Kč}", "{0,8:F3}", "{0} and {1}"), standard numeric
// formats (F, N, D, G, R, E, P, X), custom numeric patterns ("#.##", "00", "### ###.#"), dates
// ("MM/yyyy"), booleans ("True"/"False") and GUIDs. Always the invariant culture: "." decimal
// separator, "," group separator, "/" date separator.
//
// Rounding follows .NET: a value is rounded half away from zero on its exact decimal digits; custom
// patterns first cut a double to 15 significant digits (a float to 7). A value that rounds to zero
// carries no minus sign.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine::text {

// A calendar date and clock time (no time zone).
struct DateTime {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  constexpr bool operator==(const DateTime&) const = default;

  // The current local date and time.
  static DateTime Now();
  bool IsValid() const;
  // 0 = Sunday .. 6 = Saturday.
  int DayOfWeek() const;
};

// Reads a date in the forms the stock data and the backend use: ISO 8601 ("2019-05-14",
// "2019-05-14T08:30:00", with fractions and a "Z" or "+01:00" zone, which is ignored), "2019-05-14
// 08:30:00", "2019/05/14", invariant "05/14/2019" (with an optional time), and Czech "14.05.2019" /
// "14. 5. 2019". Surrounding blanks are ignored. False (and `out` untouched) on anything else,
// including impossible dates.
bool TryParseDate(std::string_view text, DateTime& out);
// Custom ("MM/yyyy", "dd.MM.yyyy HH:mm") or standard ("d", "D", "t", "T", "g", "G", "s", "u", "o")
// date pattern. An empty pattern is "G" ("05/14/2019 08:30:00").
std::string FormatDate(const DateTime& value, std::string_view pattern = {});

// A 128-bit identifier shown as 36 lower-case hex digits in 8-4-4-4-12 groups.
struct Guid {
  std::array<uint8_t, 16> bytes{};  // in the order of the text form
  constexpr bool operator==(const Guid&) const = default;

  // A random (version 4) identifier.
  static Guid NewGuid();
  static constexpr Guid Empty() { return {}; }
  // "D" (default, 8-4-4-4-12), "N" (32 digits), "B" ({...}), "P" ((...)); upper-case "X" forms
  // are not offered. An unknown specifier gives the "D" form.
  std::string ToString(std::string_view format = {}) const;
  // Accepts the D, N, B and P forms in either case, with surrounding blanks.
  static bool TryParse(std::string_view text, Guid& out);
};

// "True" / "False".
inline const char* ToString(bool value) { return value ? "True" : "False"; }

namespace detail {
// Whole numbers; `bits` is the width of the original type (hexadecimal shows negative values in it).
std::string FormatSigned(int64_t value, std::string_view format, int bits);
std::string FormatUnsigned(uint64_t value, std::string_view format);
}  // namespace detail

std::string ToString(double value, std::string_view format = {});
std::string ToString(float value, std::string_view format = {});
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) std::string
    ToString(T value, std::string_view format = {}) {
  if constexpr (std::is_signed_v<T>) {
    return detail::FormatSigned(static_cast<int64_t>(value), format, static_cast<int>(sizeof(T) * 8));
  } else {
    return detail::FormatUnsigned(static_cast<uint64_t>(value), format);
  }
}

namespace detail {
template <typename T>
concept HasAdlToString = requires(const T& v) {
  { ToString(v) } -> std::convertible_to<std::string>;
};
}  // namespace detail

// One argument of a composite format. Built implicitly from numbers, booleans, text, dates, GUIDs,
// and any type with a ToString(value) found next to it (enumerations, vectors). Text arguments are
// referenced, not copied: an argument lives only for the Format call it is passed to.
class FormatArg {
 public:
  enum class Kind { Null, Int, UInt, Double, Float, Bool, Text, Date };

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  FormatArg(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
  FormatArg(char c) : kind_(Kind::Text), owned_(1, c) { text_ = owned_; }
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T v) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Int;
      i_ = static_cast<int64_t>(v);
      u_ = sizeof(T) * 8;
    } else {
      kind_ = Kind::UInt;
      u_ = static_cast<uint64_t>(v);
    }
  }
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(float v) : kind_(Kind::Float), d_(v) {}
  FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const DateTime& d) : kind_(Kind::Date), date_(d) {}
  FormatArg(const Guid& g) : kind_(Kind::Text), owned_(g.ToString()) { text_ = owned_; }
  template <typename T>
  requires(std::is_enum_v<T> && !detail::HasAdlToString<T>) FormatArg(T v)
      : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
  template <typename T>
  requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
           !std::is_same_v<T, DateTime> && !std::is_same_v<T, Guid> && detail::HasAdlToString<T>) FormatArg(const T& v)
      : kind_(Kind::Text), owned_(ToString(v)) {
    text_ = owned_;
  }
  FormatArg(const FormatArg& o) { *this = o; }
  FormatArg& operator=(const FormatArg& o) {
    kind_ = o.kind_;
    i_ = o.i_;
    u_ = o.u_;
    d_ = o.d_;
    date_ = o.date_;
    owned_ = o.owned_;
    text_ = o.text_.data() == o.owned_.data() ? std::string_view(owned_) : o.text_;
    return *this;
  }

  Kind kind() const { return kind_; }
  // The argument written with `format` (a numeric or date pattern; ignored for text and booleans).
  std::string Render(std::string_view format) const;

 private:
  Kind kind_ = Kind::Null;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  DateTime date_{};
  std::string owned_;
  std::string_view text_;
};

// Composite formatting over a list of arguments: "{index[,alignment][:format]}", with "{{" and "}}"
// for literal braces. A malformed item or an index without an argument is copied to the result as
// it stands and logged as a warning.
std::string FormatList(std::string_view pattern, const FormatArg* args, size_t count);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatList(pattern, nullptr, 0);
  } else {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(pattern, list.data(), list.size());
  }
}

}  // namespace engine::text
