/*
 * Turns numbers, dates and GUIDs into text by .NET-style format strings, and reads dates and GUIDs
 * back. FormatList splits a pattern into items and FormatArg::Render sends each argument to its
 * formatter. Numbers first become Digits, a decimal digit string with a scale, so rounding and
 * layout work on characters, not on binary arithmetic; FormatNumber then picks a standard letter
 * form or passes the pattern to FormatCustom. Date parsing fills a DateTime field by field and
 * checks the ranges last. Apart from the locked GUID generator, a per-thread buffer and constant
 * tables, no state is kept between calls.
 */
#include "platform/text/TextFormat.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <vector>

#include "platform/core/Log.h"

namespace engine::text {

namespace {

// ---------------------------------------------------------------------------------------------
// Decimal digits of a number: value = 0.d1 d2 d3 ... x 10^scale. `digits` has no leading zeros and
// no trailing zeros; empty means zero.
struct Digits {
  // 1234.5 is "12345" with scale 4, and 0.05 is "5" with scale -1. The scale is the number of
  // integer digits when it is positive.
  std::string digits;
  int scale = 0;
  bool negative = false;
  // Set for values from a double or float; FormatCustom limits only these to their source
  // precision.
  bool floating = false;

  bool IsZero() const { return digits.empty(); }
};

// The scale counts from the front, so dropping zeros at the end doesn't change the value: 1200
// stays at scale 4 with digits "12". Zero is given scale 0 so that it has a single form.
void TrimTrailingZeros(Digits& n) {
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  if (n.digits.empty()) n.scale = 0;
}

Digits FromUnsigned(uint64_t v, bool negative) {
  Digits n;
  n.negative = negative;
  if (v == 0) return n;
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  n.digits.assign(buf, r.ptr);
  // Taken before trimming, while the digit count still equals the number of integer digits.
  n.scale = static_cast<int>(n.digits.size());
  TrimTrailingZeros(n);
  return n;
}

Digits FromSigned(int64_t v) {
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude 2^63 has
  // no signed counterpart.
  uint64_t mag = v < 0 ? (~static_cast<uint64_t>(v) + 1) : static_cast<uint64_t>(v);
  return FromUnsigned(mag, v < 0);
}

// The exact decimal expansion of a finite double.
Digits FromDoubleExact(double v) {
  Digits n;
  n.floating = true;
  n.negative = std::signbit(v);
  if (v == 0) return n;
  // 767 significant digits are enough for every double.
  static thread_local std::vector<char> buf(1100);
  // Scientific form with precision 770 gives one digit before the point and 770 after it. That is
  // above the 767 needed, so nothing is rounded, and the text fits the buffer.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific, 770);
  std::string_view s(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
  size_t e = s.find('e');
  int exp = 0;
  // from_chars doesn't accept a leading '+', so it is stepped over; a '-' is left for it to read.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  n.digits.reserve(e);
  for (size_t i = 0; i < e; ++i) {
    if (s[i] != '.') n.digits.push_back(s[i]);
  }
  // Scientific form has one digit before the point and Digits has none, hence the extra 1: 1.5e+03
  // is 0.15 x 10^4.
  n.scale = exp + 1;
  size_t first = n.digits.find_first_not_of('0');
  if (first == std::string::npos) return Digits{{}, 0, n.negative, true};
  n.digits.erase(0, first);
  TrimTrailingZeros(n);
  return n;
}

// The shortest digits that read back as the same value.
template <typename F>
Digits FromShortest(F v) {
  Digits n;
  n.floating = true;
  n.negative = std::signbit(v);
  if (v == 0) return n;
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back as type F. The type
  // matters: 0.1f gives just "1", while the same value seen as a double needs many more digits.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = s.find('e');
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  for (size_t i = 0; i < e; ++i) {
    if (s[i] != '.') n.digits.push_back(s[i]);
  }
  n.scale = exp + 1;
  TrimTrailingZeros(n);
  return n;
}

// Keeps the first `pos` digits (counted from the first significant digit), rounding half away
// from zero. A result of zero loses its sign.
void RoundTo(Digits& n, int pos) {
  int len = static_cast<int>(n.digits.size());
  if (pos >= len) return;
  // The cut lies at least one place before the first digit, so the value is below half a unit.
  // 0.04 to no decimals has scale -1 and pos -1, and becomes zero.
  if (pos < 0) {
    n.digits.clear();
    n.scale = 0;
    n.negative = false;
    return;
  }
  // pos may be 0 here: 0.5 to no decimals has digits "5", all of them are cut, and the carry below
  // makes "1" with scale 1.
  bool up = n.digits[static_cast<size_t>(pos)] >= '5';
  n.digits.resize(static_cast<size_t>(pos));
  if (up) {
    // Trailing nines turn to zeros under the carry and are dropped. 1296 cut to three digits keeps
    // "129", i stops at 2, and "12" becomes "13", which at scale 4 is 1300.
    int i = pos;
    while (i > 0 && n.digits[static_cast<size_t>(i - 1)] == '9') --i;
    // The kept digits were all nines or there were none, so the number gains a place: 9.96 to two
    // digits is "1" with scale 2, which is 10.
    if (i == 0) {
      n.digits = "1";
      n.scale += 1;
    } else {
      n.digits.resize(static_cast<size_t>(i));
      n.digits.back() = static_cast<char>(n.digits.back() + 1);
    }
  }
  TrimTrailingZeros(n);
  if (n.digits.empty()) n.negative = false;
}

// Digit i of the number counted from the first significant digit ('0' past the end).
char DigitAt(const Digits& n, int i) {
  // The zeros past the end restore what trimming removed. Negative indexes give zeros too, which
  // FixedBody uses for the zeros between the point and the first digit.
  return i >= 0 && i < static_cast<int>(n.digits.size()) ? n.digits[static_cast<size_t>(i)] : '0';
}

// ---------------------------------------------------------------------------------------------
// Standard numeric formats.

void AppendGrouped(std::string& out, const std::string& integer, bool group) {
  if (!group) {
    out += integer;
    return;
  }
  size_t len = integer.size();
  for (size_t i = 0; i < len; ++i) {
    out.push_back(integer[i]);
    // Counting the digits still to come places the commas from the right: in 1234567 they follow
    // the 1 (six left) and the 4 (three left). None follows the last digit.
    size_t rest = len - i - 1;
    if (rest > 0 && rest % 3 == 0) out.push_back(',');
  }
}

// Integer and fraction digits of an already rounded number with `decimals` fraction digits.
std::string FixedBody(const Digits& n, int decimals, bool group) {
  // The caller rounds first and adds the sign itself; extra digits would be cut here without
  // rounding.
  std::string integer;
  if (n.scale <= 0 || n.IsZero()) {
    integer = "0";
  } else {
    for (int i = 0; i < n.scale; ++i) integer.push_back(DigitAt(n, i));
  }
  std::string out;
  AppendGrouped(out, integer, group);
  if (decimals > 0) {
    out.push_back('.');
    // For 0.05 the scale is -1, so the indexes are -1 and 0 and the result is ".05".
    for (int i = 0; i < decimals; ++i) out.push_back(n.IsZero() ? '0' : DigitAt(n, n.scale + i));
  }
  return out;
}

// Exponent(-5, 'E', 3, true) gives "E-005". The sign isn't counted in minDigits, and longer
// exponents are not shortened.
std::string Exponent(int exp, char e, int minDigits, bool plus) {
  std::string out(1, e);
  if (exp < 0) {
    out.push_back('-');
    exp = -exp;
  } else if (plus) {
    out.push_back('+');
  }
  std::string d = std::to_string(exp);
  if (static_cast<int>(d.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - d.size(), '0');
  return out + d;
}

std::string Scientific(Digits n, int decimals, char e, int expDigits) {
  // One digit goes before the point, so decimals + 1 are kept. 1234.5 with two decimals keeps
  // "123" at scale 4 and prints "1.23E+003". A carry may raise the scale, so the exponent is
  // worked out afterwards.
  RoundTo(n, decimals + 1);
  std::string out;
  if (n.negative) out.push_back('-');
  out.push_back(n.IsZero() ? '0' : DigitAt(n, 0));
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(n.IsZero() ? '0' : DigitAt(n, i));
  }
  return out + Exponent(n.IsZero() ? 0 : n.scale - 1, e, expDigits, true);
}

// General form of already rounded digits: fixed unless the exponent is large or small, then
// d.dddE+XX. Trailing fraction zeros never appear.
std::string General(const Digits& n, int maxDigits, char e) {
  if (n.IsZero()) return "0";
  std::string out;
  if (n.negative) out.push_back('-');
  int scale = n.scale;
  // The exponent is scale - 1. 0.0001 has scale -3 and stays fixed, while 0.00001 has scale -4 and
  // prints "1E-05".
  if (scale > maxDigits || scale < -3) {
    out.push_back(n.digits[0]);
    if (n.digits.size() > 1) {
      out.push_back('.');
      out.append(n.digits, 1, std::string::npos);
    }
    return out + Exponent(scale - 1, e, 2, true);
  }
  if (scale <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-scale), '0');
    out += n.digits;
    return out;
  }
  // Pads with zeros up to the point, so "12" at scale 4 prints 1200.
  for (int i = 0; i < scale; ++i) out.push_back(DigitAt(n, i));
  if (static_cast<int>(n.digits.size()) > scale) {
    out.push_back('.');
    out.append(n.digits, static_cast<size_t>(scale), std::string::npos);
  }
  return out;
}

// Splits "F3" into 'F' and 3 (-1 when no precision is given). False for anything that is not a
// letter followed by at most nine digits: that is a custom pattern.
bool ParseStandard(std::string_view f, char& letter, int& precision) {
  // The limit of ten characters leaves at most nine precision digits, so the sum below can't
  // overflow an int.
  if (f.empty() || f.size() > 10) return false;
  char c = f[0];
  // Any ASCII letter passes here, even one no format uses; FormatNumber decides what to do with
  // it. "0.00" starts with a digit and so is a custom pattern.
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  precision = -1;
  if (f.size() > 1) {
    int p = 0;
    for (size_t i = 1; i < f.size(); ++i) {
      if (f[i] < '0' || f[i] > '9') return false;
      p = p * 10 + (f[i] - '0');
    }
    precision = p;
  }
  letter = c;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Literals inside custom patterns: 'quoted' or "quoted" text, and \x for one character. `at` is
// just past the opening quote or the backslash; it moves past the literal, whose text goes to
// `out` when given.
void TakeQuoted(std::string_view f, size_t& at, char quote, std::string* out) {
  // Without a closing quote the rest of the pattern is literal, and `at` stops at the end.
  while (at < f.size() && f[at] != quote) {
    if (out) out->push_back(f[at]);
    ++at;
  }
  if (at < f.size()) ++at;
}
void TakeEscaped(std::string_view f, size_t& at, std::string* out) {
  // A lone backslash at the end of the pattern produces nothing.
  if (at >= f.size()) return;
  if (out) out->push_back(f[at]);
  ++at;
}

// ---------------------------------------------------------------------------------------------
// Custom numeric patterns ("#,##0.00", "### ###.#", "0%", "0.0E+00", "pos;neg;zero").

size_t FindSection(std::string_view f, int section) {
  // Section 0 is for positive numbers, 1 for negative and 2 for zero. A missing section gives 0,
  // so the first one serves in its place.
  if (section == 0) return 0;
  size_t src = 0;
  while (true) {
    if (src >= f.size()) return 0;
    char ch = f[src++];
    switch (ch) {
      case '\'':
      // Literals are skipped whole so that a ';' inside them doesn't end a section.
      case '"': TakeQuoted(f, src, ch, nullptr); break;
      case '\\': TakeEscaped(f, src, nullptr); break;
      case ';':
        if (--section != 0) break;
        // An empty section counts as missing: in "0;;none" a negative number uses the first
        // section, while zero still finds "none".
        if (src < f.size() && f[src] != ';') return src;
        return 0;
      default: break;
    }
  }
}

// Works in two passes over the chosen section. The first counts placeholders and finds the point,
// commas, percent signs and exponent, then rounds the number to fit; the second walks the same
// characters and writes digits in place of the placeholders. Both must skip literals and exponent
// zeros alike, or their digit positions would no longer agree.
std::string FormatCustom(Digits number, std::string_view f, int sourcePrecision) {
  // Cuts the exact expansion to the digits the source type can vouch for, so 0.1 with many '#'
  // prints 0.1 and not its long binary tail.
  if (number.floating && sourcePrecision > 0) RoundTo(number, sourcePrecision);

  int digitCount = 0, decimalPos = -1, firstDigit = 0x7FFFFFFF, lastDigit = 0;
  bool scientific = false;
  int thousandPos = -1, thousandCount = 0;
  bool thousandSeps = false;
  int scaleAdjust = 0;
  size_t section = FindSection(f, number.IsZero() ? 2 : (number.negative ? 1 : 0));

  // Runs a second time only when rounding turns the number into zero and the pattern has a
  // separate section for zero.
  while (true) {
    digitCount = 0;
    decimalPos = -1;
    firstDigit = 0x7FFFFFFF;
    lastDigit = 0;
    scientific = false;
    thousandPos = -1;
    thousandCount = 0;
    thousandSeps = false;
    scaleAdjust = 0;
    size_t src = section;
    while (src < f.size()) {
      char ch = f[src++];
      if (ch == ';') break;
      switch (ch) {
        case '#': ++digitCount; break;
        case '0':
          // firstDigit is the index of the first '0' placeholder and lastDigit is one past the
          // last; both are counted over '#' and '0' together.
          if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
          ++digitCount;
          lastDigit = digitCount;
          break;
        case '.':
          if (decimalPos < 0) decimalPos = digitCount;
          break;
        case ',':
          // A comma means grouping when placeholders follow it before the point, and division by
          // 1000 when it stands right before the point. In "0,," both commas are at count 1, so
          // thousandCount is 2 and the scale drops by 6.
          if (digitCount > 0 && decimalPos < 0) {
            if (thousandPos >= 0) {
              if (thousandPos == digitCount) {
                ++thousandCount;
                break;
              }
              thousandSeps = true;
            }
            thousandPos = digitCount;
            thousandCount = 1;
          }
          break;
        case '%': scaleAdjust += 2; break;
        case '\'':
        case '"': TakeQuoted(f, src, ch, nullptr); break;
        case '\\': TakeEscaped(f, src, nullptr); break;
        case 'E':
        case 'e':
          // An 'E' begins an exponent only when a zero follows, with or without a sign between;
          // otherwise it is plain text. Its zeros are consumed here so that they aren't counted as
          // placeholders.
          if ((src < f.size() && f[src] == '0') ||
              (src + 1 < f.size() && (f[src] == '+' || f[src] == '-') && f[src + 1] == '0')) {
            while (++src < f.size() && f[src] == '0') {
            }
            scientific = true;
          }
          break;
        default: break;
      }
    }
    // Without a point, the decimal position is after the last placeholder.
    if (decimalPos < 0) decimalPos = digitCount;
    if (thousandPos >= 0) {
      if (thousandPos == decimalPos) {
        scaleAdjust -= thousandCount * 3;
      } else {
        thousandSeps = true;
      }
    }
    if (!number.IsZero()) {
      // This can't be applied twice, because a repeated pass only happens with a zero number,
      // which takes the other branch.
      number.scale += scaleAdjust;
      // In exponent form each placeholder is one significant digit. Otherwise it is the integer
      // digits plus the fraction placeholders: 1234.567 with "0.00" gives 4 + 3 - 1 = 6, so
      // "123457" remains, which is 1234.57.
      int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
      RoundTo(number, pos);
      if (number.IsZero()) {
        // 0.001 with "0.00;-0.00;none" rounds to zero, so the pattern is scanned again from
        // "none".
        size_t zeroSection = FindSection(f, 2);
        if (zeroSection != section) {
          section = zeroSection;
          continue;
        }
      }
    } else {
      number.negative = false;
      number.scale = 0;
    }
    break;
  }

  // Both now count from the decimal point: firstDigit is the least number of integer digits,
  // lastDigit minus the least number of decimals. "#,##0.00" has decimalPos 4 and indexes 3 and 6,
  // giving 1 and -2.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  int digPos, adjust;
  if (scientific) {
    digPos = decimalPos;
    adjust = 0;
  } else {
    // digPos is the place of the next digit: 1 is the units digit, and 0 or less lies after the
    // point. adjust is how many integer digits the number has beyond the placeholders, or lacks
    // when negative. 1234567.89 with "#,##0.00" starts with digPos 7 and adjust 3.
    digPos = number.scale > decimalPos ? number.scale : decimalPos;
    adjust = number.scale - decimalPos;
  }

  // Positions (counted in integer digits from the decimal point) after which a group separator
  // goes.
  std::vector<int> sepPos;
  if (thousandSeps) {
    // Leaves out the placeholders that have no digit, so optional '#' places get no separators;
    // firstDigit brings back those that a '0' forces.
    int totalDigits = digPos + (adjust < 0 ? adjust : 0);
    int numDigits = firstDigit > totalDigits ? firstDigit : totalDigits;
    for (int g = 3; g < numDigits; g += 3) sepPos.push_back(g);
  }
  // The positions are used from the largest down, since digits are written from the left.
  int sepCtr = static_cast<int>(sepPos.size()) - 1;

  std::string out;
  // A section for negative numbers writes its own sign, so the minus is added only when the first
  // section is used. For scale 0, as in -0.5, it is put in front at the end, and only if something
  // was written.
  if (number.negative && section == 0 && number.scale != 0) out.push_back('-');
  bool decimalWritten = false;
  size_t cur = 0;  // next digit of the number
  auto nextDigit = [&]() -> char { return cur < number.digits.size() ? number.digits[cur] : '\0'; };
  auto separator = [&]() {
    // Runs after the digit at digPos is written, so digPos - 1 integer digits remain. In 1234567
    // the commas come after digPos 7 and 4, matching positions 6 and 3.
    if (thousandSeps && digPos > 1 && sepCtr >= 0 && digPos == sepPos[static_cast<size_t>(sepCtr)] + 1) {
      out.push_back(',');
      --sepCtr;
    }
  };

  size_t src = section;
  while (src < f.size()) {
    char ch = f[src++];
    if (ch == ';') break;
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      // More integer digits than placeholders: they all go before the first placeholder.
      while (adjust > 0) {
        char d = nextDigit();
        if (d != '\0') ++cur;
        // Digits can run out here because trailing zeros were trimmed, so the missing places are
        // filled with '0'.
        out.push_back(d != '\0' ? d : '0');
        separator();
        --digPos;
        --adjust;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char d;
        // There are more placeholders than digits. 7 with "000" has adjust -2, so two zeros are
        // written before the 7; a '#' left of the first '0' writes nothing. The same branch writes
        // the zeros after the point in 0.05.
        if (adjust < 0) {
          ++adjust;
          d = digPos <= firstDigit ? '0' : '\0';
        } else {
          d = nextDigit();
          if (d != '\0') {
            ++cur;
          } else {
            // Once the digits are used up, zeros go on only as far as the last '0' placeholder:
            // 1.5 prints "1.50" with "0.00" and "1.5" with "0.##".
            d = digPos > lastDigit ? '0' : '\0';
          }
        }
        if (d != '\0') {
          out.push_back(d);
          separator();
        }
        --digPos;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point is written only if a fraction digit will follow, either forced by a '0' or
        // still left in the number. 3 with "0.##" therefore prints just "3".
        if (lastDigit < 0 || (decimalPos < digitCount && nextDigit() != '\0')) {
          out.push_back('.');
          decimalWritten = true;
        }
        break;
      case '%': out.push_back('%'); break;
      case ',': break;
      case '\'':
      case '"': TakeQuoted(f, src, ch, &out); break;
      case '\\': TakeEscaped(f, src, &out); break;
      case 'E':
      case 'e': {
        bool plus = false;
        int minDigits = 0;
        // Only the first exponent is filled in; clearing the flag below makes later ones plain
        // text. With "E+" a sign is always shown, with "E-" or "E0" only a minus.
        if (scientific) {
          if (src < f.size() && f[src] == '0') {
            ++minDigits;
          } else if (src + 1 < f.size() && f[src] == '+' && f[src + 1] == '0') {
            plus = true;
          } else if (src + 1 < f.size() && f[src] == '-' && f[src + 1] == '0') {
          } else {
            out.push_back(ch);
            break;
          }
          while (++src < f.size() && f[src] == '0') ++minDigits;
          if (minDigits > 10) minDigits = 10;
          // The placeholders before the point take decimalPos digits, and the exponent covers the
          // rest: 1234.5 with "0.0E+00" rounds to "12" at scale 4, the exponent is 4 - 1 = 3, and
          // the text is "1.2E+03".
          int exp = number.IsZero() ? 0 : number.scale - decimalPos;
          out += Exponent(exp, ch, minDigits, plus);
          scientific = false;
        } else {
          out.push_back(ch);
          if (src < f.size()) {
            if (f[src] == '+' || f[src] == '-') out.push_back(f[src++]);
            while (src < f.size() && f[src] == '0') out.push_back(f[src++]);
          }
        }
        break;
      }
      default: out.push_back(ch); break;
    }
  }
  if (number.negative && section == 0 && number.scale == 0 && !out.empty()) out.insert(out.begin(), '-');
  return out;
}

// ---------------------------------------------------------------------------------------------

enum class Source { Integer, Double, Float };

// rawBits and bitWidth serve only the hexadecimal form; value serves only doubles and floats,
// whose special values and shortest digits can't be taken from `exact`.
std::string FormatNumber(const Digits& exact, Source source, std::string_view format, uint64_t rawBits, int bitWidth,
                         double value) {
  char letter = 0;
  int precision = -1;
  // Has to come first: for NaN and infinities the callers pass empty digits, which would otherwise
  // print as zero.
  if (source != Source::Integer && !std::isfinite(value)) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
  }
  if (format.empty() || !ParseStandard(format, letter, precision)) {
    if (format.empty()) {
      letter = 'G';
      precision = -1;
    } else {
      // 15 and 7 are the decimal digits that a double and a float are sure to hold. 0 turns the
      // limit off for integers.
      int srcPrecision = source == Source::Double ? 15 : (source == Source::Float ? 7 : 0);
      return FormatCustom(exact, format, srcPrecision);
    }
  }
  const int roundTripSwitch = source == Source::Float ? 7 : 15;
  char upper = static_cast<char>(letter >= 'a' ? letter - 32 : letter);
  switch (upper) {
    case 'F':
    case 'N': {
      int decimals = precision < 0 ? 2 : precision;
      Digits n = exact;
      // Rounding uses the exact value, not the number as typed. 2.675 is stored as 2.67499..., so
      // pos 1 + 2 = 3 meets a '4' and F2 gives 2.67. A negative value that rounds to zero loses
      // its sign in RoundTo, so -0.001 gives 0.00.
      RoundTo(n, n.scale + decimals);
      std::string body = FixedBody(n, decimals, upper == 'N');
      return n.negative ? "-" + body : body;
    }
    case 'D': {
      if (source != Source::Integer) break;
      std::string body = exact.IsZero() ? "0" : FixedBody(exact, 0, false);
      // The precision is a minimum digit count that excludes the sign: -7 with D3 gives -007.
      if (precision > 0 && static_cast<int>(body.size()) < precision)
        body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
      return exact.negative ? "-" + body : body;
    }
    case 'X': {
      if (source != Source::Integer) break;
      uint64_t bits = rawBits;
      // Removes the sign extension, so a 32-bit -1 prints eight f digits, not sixteen. A shift by
      // 64 would be undefined, hence the test.
      if (bitWidth < 64) bits &= (uint64_t{1} << bitWidth) - 1;
      char buf[20];
      auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
      std::string body(buf, r.ptr);
      if (letter == 'X') {
        for (auto& c : body) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
      }
      if (precision > 0 && static_cast<int>(body.size()) < precision)
        body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
      return body;
    }
    case 'E': {
      int decimals = precision < 0 ? 6 : precision;
      return Scientific(exact, decimals, letter, 3);
    }
    case 'P': {
      int decimals = precision < 0 ? 2 : precision;
      Digits n = exact;
      // Raising the scale by 2 multiplies by 100 exactly. It precedes the rounding so that the
      // decimals refer to the percentage: 0.1234 gives "12.34 %".
      if (!n.IsZero()) n.scale += 2;
      RoundTo(n, n.scale + decimals);
      std::string body = FixedBody(n, decimals, true) + " %";
      return n.negative ? "-" + body : body;
    }
    case 'G':
    case 'R': {
      char e = letter == 'g' ? 'e' : 'E';
      if (source == Source::Integer) {
        // The huge digit limit keeps integers out of exponent form when no precision is given.
        if (precision <= 0 || upper == 'R') return General(exact, 1 << 30, e);
        Digits n = exact;
        RoundTo(n, precision);
        return General(n, precision, e);
      }
      if (precision <= 0 || upper == 'R') {
        // A float arrives widened to double; casting it back is exact and selects the shorter
        // float digits.
        Digits n = source == Source::Float ? FromShortest(static_cast<float>(value)) : FromShortest(value);
        // The limit on integer places is at least 15 or 7, and more if the digits need it. The
        // double 1e14 has scale 15 and prints in full, while 1e15 has scale 16 and prints "1E+15".
        int maxDigits = std::max(static_cast<int>(n.digits.size()), roundTripSwitch);
        return General(n, maxDigits, e);
      }
      Digits n = exact;
      // 1234.5 with G2 keeps "12" at scale 4; as 4 is above 2, General writes "1.2E+03".
      RoundTo(n, precision);
      return General(n, precision, e);
    }
    // D and X on a double or float also end up here. The repeated call ends at once because an
    // empty format is treated as G.
    default: break;
  }
  // A standard letter this type does not take: the default form.
  return FormatNumber(exact, source, {}, rawBits, bitWidth, value);
}

// ---------------------------------------------------------------------------------------------
// Dates.

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, because it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Drops the sign and only ever lengthens: Padded(2024, 3) is "2024".
std::string Padded(int v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

std::string ExpandStandardDate(std::string_view p) {
  // Longer patterns are custom and pass unchanged. So does a single letter not listed below, which
  // FormatDate then treats as a custom pattern.
  if (p.size() != 1) return std::string(p);
  switch (p[0]) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'M':
    case 'm': return "MMMM dd";
    case 'Y':
    case 'y': return "yyyy MMMM";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
    default: return std::string(p);
  }
}

// Reads an unsigned number of 1..maxLen digits at `pos`.
bool ReadNumber(std::string_view s, size_t& pos, int maxLen, int& out, int minLen = 1) {
  size_t start = pos;
  int v = 0;
  // Stops after maxLen digits and leaves the rest, so an overlong number fails at the caller's
  // next separator. `out` is written only on success, but pos may have moved on failure.
  while (pos < s.size() && pos - start < static_cast<size_t>(maxLen) && s[pos] >= '0' && s[pos] <= '9') {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos - start < static_cast<size_t>(minLen)) return false;
  out = v;
  return true;
}

// Moves only on a match, so it can also be used to test for optional characters.
bool Expect(std::string_view s, size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

void SkipBlanks(std::string_view s, size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

// Optional clock time: "HH:mm[:ss[.fffffff]]" and an optional zone ("Z", "+01:00", "-0500").
bool ReadTime(std::string_view s, size_t& pos, DateTime& d) {
  // The hour may have one digit, the minute needs two. Ranges are not checked here; TryParseDate
  // does that with IsValid at the end.
  if (!ReadNumber(s, pos, 2, d.hour) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 2, d.minute, 2)) return false;
  if (Expect(s, pos, ':')) {
    if (!ReadNumber(s, pos, 2, d.second, 2)) return false;
    if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
      ++pos;
      size_t start = pos;
      int ms = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits after the third are read but dropped without rounding, so ".1239" is 123 ms.
        if (pos - start < 3) ms = ms * 10 + (s[pos] - '0');
        ++pos;
      }
      if (pos == start) return false;
      // Shorter fractions are scaled up: ".5" runs this twice and gives 500 ms.
      for (size_t k = pos - start; k < 3; ++k) ms *= 10;
      d.millisecond = ms;
    }
  }
  SkipBlanks(s, pos);
  // A 12-hour clock: "8:30:00 PM".
  if (pos + 1 < s.size() && (s[pos + 1] == 'M' || s[pos + 1] == 'm') &&
      (s[pos] == 'A' || s[pos] == 'a' || s[pos] == 'P' || s[pos] == 'p')) {
    // The 12-hour clock has no hour 0 or 13, so these are refused. Then 12 AM becomes 0, 12 PM
    // stays 12 and 8 PM becomes 20.
    if (d.hour < 1 || d.hour > 12) return false;
    bool pm = s[pos] == 'P' || s[pos] == 'p';
    d.hour = d.hour % 12 + (pm ? 12 : 0);
    pos += 2;
    SkipBlanks(s, pos);
  }
  // The zone is checked and stepped over; the hour and minute stay as they are written in the
  // text.
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    ++pos;
    int zh = 0, zm = 0;
    if (!ReadNumber(s, pos, 2, zh, 2)) return false;
    Expect(s, pos, ':');
    ReadNumber(s, pos, 2, zm, 2);
    if (zh > 14 || zm > 59) return false;
  }
  return true;
}

bool ReadOptionalTime(std::string_view s, size_t& pos, DateTime& d) {
  if (pos >= s.size()) return true;
  if (s[pos] == 'T' || s[pos] == 't') {
    ++pos;
  } else {
    // Without a 'T', at least one blank must separate date and time, so "2024-01-02x" is refused.
    size_t before = pos;
    SkipBlanks(s, pos);
    if (pos == before) return false;
    if (pos >= s.size()) return true;
  }
  return ReadTime(s, pos, d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace detail {

std::string FormatSigned(int64_t value, std::string_view format, int bits) {
  if (format.empty()) return std::to_string(value);
  // The cast extends the sign to 64 bits; `bits` lets the hexadecimal form cut it back to the
  // source width.
  return FormatNumber(FromSigned(value), Source::Integer, format, static_cast<uint64_t>(value), bits, 0);
}

std::string FormatUnsigned(uint64_t value, std::string_view format) {
  if (format.empty()) return std::to_string(value);
  return FormatNumber(FromUnsigned(value, false), Source::Integer, format, value, 64, 0);
}

}  // namespace detail

std::string ToString(double value, std::string_view format) {
  // The digit conversion expects an exponent in the text, which infinities and NaN don't have, so
  // these get empty digits and FormatNumber handles them by value.
  Digits exact = std::isfinite(value) ? FromDoubleExact(value) : Digits{};
  return FormatNumber(exact, Source::Double, format, 0, 64, value);
}

std::string ToString(float value, std::string_view format) {
  // Each float is exactly a double, so the exact digits are those of the float itself.
  double d = value;
  Digits exact = std::isfinite(d) ? FromDoubleExact(d) : Digits{};
  return FormatNumber(exact, Source::Float, format, 0, 32, d);
}

DateTime DateTime::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() %
            1000;
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

bool DateTime::IsValid() const {
  // The month is tested before DaysInMonth runs, which keeps its table index in range.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
         millisecond <= 999;
}

int DateTime::DayOfWeek() const {
  // Sakamoto's method.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day falls at the end of the counted
  // year.
  int y = month < 3 ? year - 1 : year;
  // 0 is Sunday, matching kDayNames. For 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and
  // 2518 % 7 = 5, a Friday. The month must be 1 to 12.
  return (y + y / 4 - y / 100 + y / 400 + t[month - 1] + day) % 7;
}

bool TryParseDate(std::string_view text, DateTime& out) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return false;
  size_t e = text.find_last_not_of(" \t\r\n");
  std::string_view s = text.substr(b, e - b + 1);

  DateTime d;
  size_t pos = 0;
  int first = 0;
  if (!ReadNumber(s, pos, 4, first)) return false;
  // The length of the first number and the character after it choose the layout: "1/2/2024" is 2
  // January, "1.2.2024" is 1 February, and four digits mean the year comes first. Other
  // combinations leave ok false.
  size_t firstLen = pos;
  bool ok = false;
  if (firstLen == 4 && pos < s.size() && (s[pos] == '-' || s[pos] == '/')) {
    // yyyy-MM-dd or yyyy/MM/dd
    char sep = s[pos++];
    d.year = first;
    ok = ReadNumber(s, pos, 2, d.month) && Expect(s, pos, sep) && ReadNumber(s, pos, 2, d.day) &&
         ReadOptionalTime(s, pos, d);
  } else if (firstLen <= 2 && pos < s.size() && s[pos] == '/') {
    // MM/dd/yyyy
    ++pos;
    d.month = first;
    ok = ReadNumber(s, pos, 2, d.day) && Expect(s, pos, '/') && ReadNumber(s, pos, 4, d.year, 4) &&
         ReadOptionalTime(s, pos, d);
  } else if (firstLen <= 2 && pos < s.size() && s[pos] == '.') {
    // d.M.yyyy, also with blanks after the dots
    ++pos;
    d.day = first;
    SkipBlanks(s, pos);
    ok = ReadNumber(s, pos, 2, d.month) && Expect(s, pos, '.');
    if (ok) {
      SkipBlanks(s, pos);
      ok = ReadNumber(s, pos, 4, d.year, 4) && ReadOptionalTime(s, pos, d);
    }
  }
  // The whole text must be used up and the date must exist, so 2023-02-29 is refused. `out` keeps
  // its old value on failure.
  if (!ok || pos != s.size() || !d.IsValid()) return false;
  out = d;
  return true;
}

std::string FormatDate(const DateTime& value, std::string_view pattern) {
  std::string p = ExpandStandardDate(pattern.empty() ? std::string_view("G") : pattern);
  std::string_view f = p;
  // A single-character custom pattern is written "%d"; a lone letter is a standard pattern.
  std::string out;
  size_t i = 0;
  // Counts how often the letter at i repeats; the count selects the form, and i then moves past
  // the whole run.
  auto run = [&](char c) {
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    return n;
  };
  while (i < f.size()) {
    char c = f[i];
    size_t n;
    switch (c) {
      case 'y': {
        n = run(c);
        if (n <= 2) {
          // One or two letters print the year within its century: 2005 is "5" with one and "05"
          // with two.
          out += Padded(value.year % 100, static_cast<int>(n));
        } else {
          out += Padded(value.year, static_cast<int>(n));
        }
        i += n;
        break;
      }
      case 'M': {
        n = run(c);
        if (n <= 2) {
          out += Padded(value.month, static_cast<int>(n));
        } else if (n == 3) {
          out += std::string(kMonthNames[(value.month - 1) % 12], 3);
        } else {
          out += kMonthNames[(value.month - 1) % 12];
        }
        i += n;
        break;
      }
      case 'd': {
        n = run(c);
        if (n <= 2) {
          out += Padded(value.day, static_cast<int>(n));
        } else if (n == 3) {
          out += std::string(kDayNames[value.DayOfWeek()], 3);
        } else {
          out += kDayNames[value.DayOfWeek()];
        }
        i += n;
        break;
      }
      case 'H':
        n = run(c);
        // Longer runs print no more than two digits.
        out += Padded(value.hour, static_cast<int>(std::min<size_t>(n, 2)));
        i += n;
        break;
      case 'h': {
        n = run(c);
        int h = value.hour % 12;
        // Hours 0 and 12 both show as 12 on this clock.
        out += Padded(h == 0 ? 12 : h, static_cast<int>(std::min<size_t>(n, 2)));
        i += n;
        break;
      }
      case 'm':
        n = run(c);
        out += Padded(value.minute, static_cast<int>(std::min<size_t>(n, 2)));
        i += n;
        break;
      case 's':
        n = run(c);
        out += Padded(value.second, static_cast<int>(std::min<size_t>(n, 2)));
        i += n;
        break;
      case 'f':
      case 'F': {
        n = run(c);
        // Seven digits are built and then cut to the run length: 45 ms is "0450000", so "ff"
        // prints "04", truncated and not rounded.
        std::string frac = Padded(value.millisecond, 3) + "0000";
        frac.resize(std::min<size_t>(n, 7));
        if (c == 'F') {
          while (!frac.empty() && frac.back() == '0') frac.pop_back();
          // With nothing left after the point, the point goes as well: "ss.FFF" at 0 ms prints
          // only the seconds.
          if (frac.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += frac;
        i += n;
        break;
      }
      case 't': {
        n = run(c);
        const char* ampm = value.hour < 12 ? "AM" : "PM";
        out += n == 1 ? std::string(1, ampm[0]) : std::string(ampm);
        i += n;
        break;
      }
      case '/':
        out.push_back('/');
        ++i;
        break;
      case ':':
        out.push_back(':');
        ++i;
        break;
      case '\'':
      case '"':
        ++i;
        // i is already past the opening quote, as TakeQuoted requires.
        TakeQuoted(f, i, c, &out);
        break;
      case '\\':
        ++i;
        TakeEscaped(f, i, &out);
        break;
      case '%': ++i; break;
      default:
        out.push_back(c);
        ++i;
        break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

Guid Guid::NewGuid() {
  // Guards the one generator shared by all threads, so that two calls can't draw from the same
  // state.
  static std::mutex mutex;
  static std::mt19937_64 rng = [] {
    std::random_device rd;
    // Eight values from random_device are mixed, because a single one would allow far fewer
    // starting states.
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  Guid g;
  {
    std::lock_guard lock(mutex);
    uint64_t a = rng(), b = rng();
    std::memcpy(g.bytes.data(), &a, 8);
    std::memcpy(g.bytes.data() + 8, &b, 8);
  }
  // The fixed bits replace random ones: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes
  // 0xBF.
  g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
  g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

std::string Guid::ToString(std::string_view format) const {
  static const char hex[] = "0123456789abcdef";
  // Only the first character counts, in either case. N leaves out the dashes, B and P add
  // brackets, and anything else gives the dashed form.
  char kind = format.empty() ? 'D' : format[0];
  if (kind >= 'a') kind = static_cast<char>(kind - 32);
  bool dashes = kind != 'N';
  std::string out;
  out.reserve(38);
  if (kind == 'B') out.push_back('{');
  if (kind == 'P') out.push_back('(');
  for (size_t i = 0; i < 16; ++i) {
    // The bytes are printed in array order, and dashes before these four give groups of 8, 4, 4, 4
    // and 12 digits.
    if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) out.push_back('-');
    out.push_back(hex[bytes[i] >> 4]);
    out.push_back(hex[bytes[i] & 0x0F]);
  }
  if (kind == 'B') out.push_back('}');
  if (kind == 'P') out.push_back(')');
  return out;
}

bool Guid::TryParse(std::string_view text, Guid& out) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return false;
  size_t e = text.find_last_not_of(" \t\r\n");
  std::string_view s = text.substr(b, e - b + 1);
  // Brackets must match and are accepted only around the dashed form, as 36 + 2 = 38 characters.
  if (s.size() == 38 && ((s.front() == '{' && s.back() == '}') || (s.front() == '(' && s.back() == ')'))) {
    s = s.substr(1, 36);
  }
  bool dashed = s.size() == 36;
  if (!dashed && s.size() != 32) return false;
  Guid g;
  size_t nibble = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // The text offsets where ToString puts its dashes; a dash anywhere else is refused as a
    // non-hex character.
    if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (c != '-') return false;
      continue;
    }
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return false;
    }
    uint8_t& byte = g.bytes[nibble / 2];
    // The first digit of a pair sets the high half and the second is merged in: "4b" goes from
    // 0x40 to 0x4B. nibble counts digits only, so dashes don't shift the bytes.
    byte = static_cast<uint8_t>(nibble % 2 == 0 ? v << 4 : byte | v);
    ++nibble;
  }
  out = g;
  return true;
}

// ---------------------------------------------------------------------------------------------

std::string FormatArg::Render(std::string_view format) const {
  switch (kind_) {
    case Kind::Null: return {};
    // For signed integers u_ holds the width in bits, not a value.
    case Kind::Int: return detail::FormatSigned(i_, format, static_cast<int>(u_));
    case Kind::UInt: return detail::FormatUnsigned(u_, format);
    case Kind::Double: return ToString(d_, format);
    case Kind::Float: return ToString(static_cast<float>(d_), format);
    case Kind::Bool: return i_ ? "True" : "False";
    case Kind::Text: return std::string(text_);
    case Kind::Date: return FormatDate(date_, format);
  }
  return {};
}

std::string FormatList(std::string_view pattern, const FormatArg* args, size_t count) {
  std::string out;
  out.reserve(pattern.size() + 16);
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '}') {
      // "}}" gives one brace, and a lone '}' is copied as it is.
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') ++i;
      out.push_back('}');
      ++i;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // A format item: {index[,alignment][:format]}
    size_t start = i;
    // The first '}' ends the item, so a format can't contain one, not even in quotes.
    size_t close = pattern.find('}', i + 1);
    // Logs a warning, copies the faulty item unchanged and moves i past it, so the rest of the
    // pattern is still formatted. The caller must `continue` right after.
    auto malformed = [&](const char* why) {
      size_t end = close == std::string_view::npos ? pattern.size() : close + 1;
      std::string_view item = pattern.substr(start, end - start);
      Log::Warningf("[TEXT] {} format item \"{}\" in \"{}\"", why, item, pattern);
      out.append(item);
      i = end;
    };
    if (close == std::string_view::npos) {
      malformed("unterminated");
      continue;
    }
    std::string_view item = pattern.substr(i + 1, close - i - 1);
    size_t p = 0;
    while (p < item.size() && item[p] == ' ') ++p;
    size_t index = 0;
    size_t digitsStart = p;
    // Seven digits at most keep the index from overflowing; an eighth is left over and makes the
    // item malformed.
    while (p < item.size() && item[p] >= '0' && item[p] <= '9' && p - digitsStart < 7) {
      index = index * 10 + static_cast<size_t>(item[p] - '0');
      ++p;
    }
    if (p == digitsStart) {
      malformed("malformed");
      continue;
    }
    while (p < item.size() && item[p] == ' ') ++p;
    int alignment = 0;
    if (p < item.size() && item[p] == ',') {
      ++p;
      while (p < item.size() && item[p] == ' ') ++p;
      bool left = p < item.size() && item[p] == '-';
      if (left) ++p;
      size_t as = p;
      // Six digits at most, which also limits the padding to 999999 blanks.
      while (p < item.size() && item[p] >= '0' && item[p] <= '9' && p - as < 6) {
        alignment = alignment * 10 + (item[p] - '0');
        ++p;
      }
      if (p == as) {
        malformed("malformed");
        continue;
      }
      if (left) alignment = -alignment;
      while (p < item.size() && item[p] == ' ') ++p;
    }
    std::string_view format;
    if (p < item.size()) {
      if (item[p] != ':') {
        malformed("malformed");
        continue;
      }
      // Everything after the colon belongs to the format, blanks included.
      format = item.substr(p + 1);
    }
    if (index >= count) {
      malformed("no argument for");
      continue;
    }
    std::string text = args[index].Render(format);
    // Alignment counts characters, not bytes.
    size_t width = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
    // letter has width 1.
    for (unsigned char ch : text) width += (ch & 0xC0) != 0x80;
    size_t pad = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    // A positive alignment pads on the left, a negative one on the right: "{0,5}" with "ab" gives
    // three blanks and then "ab". Text that is already wide enough is never cut.
    if (width < pad && alignment > 0) out.append(pad - width, ' ');
    out += text;
    if (width < pad && alignment < 0) out.append(pad - width, ' ');
    i = close + 1;
  }
  return out;
}

}  // namespace engine::text
