/*
 * Pins down the exact text produced for numbers, templates, dates and Guids, and the inputs their
 * parsers accept or refuse. Most checks are table rows of input, format and expected text, run by
 * a loop whose failure message names the row. ToString formats one value, while Format places
 * arguments into a template and applies the pattern after an item's colon. Two rules recur for bad
 * input: a failed parse leaves its output variable untouched, and a bad template item stays in the
 * text as written.
 */
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/Log.h"
#include "platform/math/Math.h"

using namespace engine::text;

namespace {

// The value is 64 bits wide, which matters for hexadecimal: -1 prints as sixteen F digits here.
// Narrower types are checked by separate calls.
struct IntCase {
  int64_t value;
  const char* format;
  const char* expected;
};

struct DoubleCase {
  double value;
  const char* format;
  const char* expected;
};

}  // namespace

// Custom patterns on whole numbers: placeholders fill from the right, literal text is always
// written, extra digits go in front, '0' pads, ',' groups or scales, sections pick by sign.
TEST(TextFormatNumbers, CustomPatternsOnIntegers) {
  // With 1234 and "### ### ###", 234 fills the last group and 1 the middle one; both literal
  // spaces stay, giving " 1 234". Zero has no digit to show for '#', so only the two spaces
  // remain. Each comma at the end divides by 1000, so "#,," turns 1234567 into 1, and '%'
  // multiplies by 100.
  const IntCase cases[] = {
      {1234567, "### ### ###", "1 234 567"},
      {1234, "### ### ###", " 1 234"},
      {0, "### ### ###", "  "},
      {0, "#", ""},
      {1234567890, "### ### ###", "1234 567 890"},
      {250000, "### ### ### Kč", " 250 000 Kč"},
      {5, "00", "05"},
      {123, "00", "123"},
      {0, "00", "00"},
      {1234567, "#,##0", "1,234,567"},
      {-1234, "#,##0", "-1,234"},
      {1234567, "#,,", "1"},
      {123456, "[##-##-##]", "[12-34-56]"},
      {1234567890, "(###) ###-####", "(123) 456-7890"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);zero", "zero"},
      {7, "0;(0);zero", "7"},
      {42, "'#'0", "#42"},
      {42, "\\#0", "#42"},
      {42, "0%", "4200%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << "\"";
  }
}

// Custom patterns on fractions round half away from zero, after the value was cut to 15
// significant digits (so 2.675 rounds up here although its binary value lies just below).
TEST(TextFormatNumbers, CustomPatternsOnFractions) {
  // Rounding may carry into a new digit: 99.96 with "00.0" becomes 100.0. A value that rounds to
  // zero loses its sign, so -0.001 gives 0.00, while '#' before the point hides a leading zero, as
  // in .46. In exponent patterns "E+00" writes the sign and at least two digits, whereas "e0"
  // writes only a minus and as few digits as needed, as in 1.2e-4.
  const DoubleCase cases[] = {
      {0.45678, "#.##", ".46"},
      {1.2, "#.##", "1.2"},
      {2.0, "#.##", "2"},
      {0.0, "#.##", ""},
      {0.004, "#.##", ""},
      {1.0 / std::sqrt(3.0), "#.##", ".58"},
      {12.0, "### ###.#", " 12"},
      {1234.5, "### ###.#", "1 234.5"},
      {1234.56, "### ###.#", "1 234.6"},
      {12.7, "### ###", " 13"},
      {0.5, "0", "1"},
      {1.5, "0", "2"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {-0.5, "0.0", "-0.5"},
      {-0.001, "0.00", "0.00"},
      {2.675, "0.00", "2.68"},
      {45.6, "00", "46"},
      {99.96, "00.0", "100.0"},
      {1234.5678, "0.00E+00", "1.23E+03"},
      {0.000123, "0.0e0", "1.2e-4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << "\"";
  }
}

TEST(TextFormatNumbers, StandardFormats) {
  // An empty format gives the shortest text that reads back as the same double. It switches to an
  // exponent at 1e15 and below 0.0001: 1e14 is written out, 0.00001 becomes 1E-05. "E" pads the
  // exponent to three digits and "G" to two.
  const DoubleCase cases[] = {
      {3.14159, "F3", "3.142"},
      {0.5, "F3", "0.500"},
      {0.125, "F2", "0.13"},
      {2.675, "F2", "2.67"},  // exact binary value, no 15-digit cut
      {-0.001, "F2", "0.00"},
      {2.5, "F0", "3"},
      {1234.5678, "N2", "1,234.57"},
      {1234.0, "N0", "1,234"},
      {-1234567.891, "N1", "-1,234,567.9"},
      {0.256, "P1", "25.6 %"},
      {1234.5678, "E2", "1.23E+003"},
      {1234.5678, "e", "1.234568e+003"},
      {1234.5678, "G3", "1.23E+03"},
      {0.1, "", "0.1"},
      {1.0 / 3.0, "", "0.3333333333333333"},
      {123456789.0, "", "123456789"},
      {1e15, "", "1E+15"},
      {1e14, "", "100000000000000"},
      {0.0001, "", "0.0001"},
      {0.00001, "", "1E-05"},
      {-42.0, "", "-42"},
      {std::nan(""), "", "NaN"},
      {-INFINITY, "F2", "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << "\"";
  }
  // The D precision counts digits without the sign, so -42 with D5 is -00042. Formats for
  // fractions work on whole numbers too: 7 with F2 is 7.00.
  const IntCase ints[] = {
      {42, "D5", "00042"},           {-42, "D5", "-00042"}, {42, "D", "42"},   {255, "X", "FF"}, {255, "x4", "00ff"},
      {-1, "X", "FFFFFFFFFFFFFFFF"}, {1234, "N0", "1,234"}, {7, "F2", "7.00"}, {-9, "", "-9"},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(ToString(c.value, c.format), c.expected) << c.value << " with \"" << c.format << "\"";
  }
  // Floats use their own shortest form and round on their exact value.
  EXPECT_EQ(ToString(0.1f), "0.1");
  EXPECT_EQ(ToString(1.1f), "1.1");
  // Floats go over to an exponent earlier than doubles: 1e7f already uses one, while the double
  // 123456789 is written out above.
  EXPECT_EQ(ToString(1e7f), "1E+07");
  EXPECT_EQ(ToString(1.0f * 100 * 0.95f, "F0"), "95");
  EXPECT_EQ(ToString(0.2f * 100 * 0.95f, "F0"), "19");
  EXPECT_EQ(ToString(0.57735f, "#.##"), ".58");
  // Whole numbers of every width.
  EXPECT_EQ(ToString(static_cast<uint8_t>(200), "X"), "C8");
  EXPECT_EQ(ToString(static_cast<int>(-7), "00"), "-07");
  // Hexadecimal width follows the argument's type: an int -1 has eight digits, and an int16_t -2
  // has four.
  EXPECT_EQ(ToString(-1, "X"), "FFFFFFFF");
  EXPECT_EQ(Format("{0:x}", static_cast<int16_t>(-2)), "fffe");
  // Read as a signed number this value would print as -1.
  EXPECT_EQ(ToString(UINT64_MAX), "18446744073709551615");
  // The magnitude is one more than INT64_MAX, so negating the value as int64_t would overflow
  // before any digit is written.
  EXPECT_EQ(ToString(INT64_MIN, "#,##0"), "-9,223,372,036,854,775,808");
  // The bool overload yields a C string, so the comparison must look at the characters and not at
  // the pointers.
  EXPECT_STREQ(ToString(true), "True");
  EXPECT_STREQ(ToString(false), "False");
}

TEST(TextFormatComposite, ItemsAlignmentAndBraces) {
  EXPECT_EQ(Format("{0:### ### ### Kč}", 1250000), "1 250 000 Kč");
  // The unit may stand inside the pattern or after the item. 990 fills only the last group, so
  // both literal spaces of the pattern lead the text.
  EXPECT_EQ(Format("{0:### ### ###} Kč", 990), "  990 Kč");
  EXPECT_EQ(Format("{0:### ###.#} MB", 12), " 12 MB");
  EXPECT_EQ(Format("[ND] <b>Progress</b> {0:00}% <i>{1}</i>", 0.456f * 100, "http://x/a"),
            "[ND] <b>Progress</b> 46% <i>http://x/a</i>");
  EXPECT_EQ(Format("P:{0:F3} / T:{1:F3} / ({2})", 0.5f, 30.0f, 3), "P:0.500 / T:30.000 / (3)");
  EXPECT_EQ(Format("{0} and {1}, {0}", std::string("a"), 'b'), "a and b, a");
  EXPECT_EQ(Format("Race condition of {0} is trying to be set at index {1} with a state {2}", 3, 3, true),
            "Race condition of 3 is trying to be set at index 3 with a state True");
  // A positive width pads on the left and a negative one on the right. Text longer than its width
  // is not cut, as abcd in a width of 3 shows.
  EXPECT_EQ(Format("[{0,5}][{0,-5}][{1,3}]", 42, "abcd"), "[   42][42   ][abcd]");
  // The text is two characters but four bytes in UTF-8; counting bytes would add no padding at
  // all.
  EXPECT_EQ(Format("[{0,4}]", "čč"), "[  čč]");  // width in characters
  // Doubled braces become single ones, and the innermost pair is still an item.
  EXPECT_EQ(Format("{{0}} {{{0}}}", 7), "{0} {7}");
  // 2.25 is exact in binary, so this is a true half and rounds away from zero. A null argument
  // gives empty text.
  EXPECT_EQ(Format("{0:F1} {1}", 2.25, nullptr), "2.3 ");
  EXPECT_EQ(Format("no items"), "no items");
  EXPECT_EQ(Format("v={0}", engine::Vector2(1, 2)), "v=" + engine::ToString(engine::Vector2(1, 2)));
}

TEST(TextFormatComposite, BadItemsAreKeptAndLogged) {
  engine::LogCapture cap;
  EXPECT_EQ(Format("a {1} b", 5), "a {1} b");
  EXPECT_EQ(Format("x {0", 5), "x {0");
  EXPECT_EQ(Format("{a} {0:F1}", 1.0), "{a} 1.0");
  EXPECT_EQ(Format("{0,x}", 1), "{0,x}");
  // One line for each bad item: index 1 with a single argument, an unclosed brace, a name instead
  // of an index, and a width that is no number. The good item in the third call still gets
  // formatted.
  EXPECT_EQ(cap.Lines().size(), 4u);
  EXPECT_TRUE(cap.Contains("\"{1}\""));
}

TEST(TextFormatDates, ParseForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Slashes mean month first unless the year leads, and dots mean day first. An offset such as
  // +02:00 is accepted but not applied, so the hour stays 8. The fraction .25 becomes 250
  // milliseconds, and 12 AM is hour 0.
  const Case cases[] = {
      {"2019-05-14", {2019, 5, 14}},
      {" 2019-05-14 ", {2019, 5, 14}},
      {"2019-05-14T08:30:00", {2019, 5, 14, 8, 30, 0}},
      {"2019-05-14T08:30:15.25Z", {2019, 5, 14, 8, 30, 15, 250}},
      {"2019-05-14T08:30:00+02:00", {2019, 5, 14, 8, 30, 0}},
      {"2019-05-14 08:30:00", {2019, 5, 14, 8, 30, 0}},
      {"2019/5/4", {2019, 5, 4}},
      {"05/14/2019", {2019, 5, 14}},
      {"5/14/2019 8:30", {2019, 5, 14, 8, 30, 0}},
      {"5/14/2019 8:30:05 PM", {2019, 5, 14, 20, 30, 5}},
      {"5/14/2019 12:00:00 AM", {2019, 5, 14, 0, 0, 0}},
      {"14.05.2019", {2019, 5, 14}},
      {"14. 5. 2019", {2019, 5, 14}},
      {"2020-02-29", {2020, 2, 29}},
  };
  for (const auto& c : cases) {
    DateTime d;
    ASSERT_TRUE(TryParseDate(c.text, d)) << c.text;
    EXPECT_EQ(d, c.expected) << c.text;
  }
  for (const char* bad : {"", "abc", "2019-02-30", "2019-13-01", "2019-05", "14.05.19", "2019-05-14T25:00",
                          "2019-05-14 junk", "2019-05-14T", "1900-02-29", "5/14/2019 13:00 PM"}) {
    // Starting from a recognisable date shows whether a failed parse wrote any field. The inputs
    // include days the calendar lacks: 1900 was no leap year, since a century must divide by 400.
    DateTime d{1999, 9, 9};
    EXPECT_FALSE(TryParseDate(bad, d)) << bad;
    EXPECT_EQ(d, (DateTime{1999, 9, 9})) << bad;
  }
}

TEST(TextFormatDates, Patterns) {
  const DateTime d{2019, 5, 14, 8, 30, 0, 5};
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // A pattern of one letter is a standard format, so "d" alone gives the whole date. Inside a
  // longer pattern the same letter is the day without padding.
  const Case cases[] = {
      {"MM/yyyy", "05/2019"},
      {"dd.MM.yyyy HH:mm", "14.05.2019 08:30"},
      {"d/M/yy", "14/5/19"},
      {"", "05/14/2019 08:30:00"},
      {"d", "05/14/2019"},
      {"s", "2019-05-14T08:30:00"},
      {"dddd, MMMM d", "Tuesday, May 14"},
      {"ddd MMM", "Tue May"},
      {"HH:mm:ss.fff", "08:30:00.005"},
      {"h tt", "8 AM"},
      {"'day' d", "day 14"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate(d, c.pattern), c.expected) << c.pattern;
  // FFF drops trailing zeros; with 0 milliseconds nothing is left of it and the dot before it goes
  // as well.
  EXPECT_EQ(FormatDate(DateTime{2019, 5, 14, 20, 0, 7}, "hh:mm ss.FFF tt"), "08:00 07 PM");
  EXPECT_EQ(Format("{0:MM/yyyy}", DateTime{2021, 11, 3}), "11/2021");
  EXPECT_TRUE(DateTime::Now().IsValid());
}

TEST(TextFormatGuid, NewFormatAndParse) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string s = Guid::NewGuid().ToString();
    ASSERT_EQ(s.size(), 36u);
    for (size_t k = 0; k < s.size(); ++k) {
      // The 36 characters are 32 hexadecimal digits and four dashes, at these positions.
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        ASSERT_EQ(s[k], '-') << s;
      } else {
        ASSERT_TRUE((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f')) << s;
      }
    }
    // Position 14 holds the version, 4 for random Guids. Position 19 carries the variant in its
    // top two bits, which allows only 8, 9, a or b.
    EXPECT_EQ(s[14], '4') << s;
    EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos) << s;
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 64u);

  Guid g = Guid::NewGuid();
  Guid back;
  for (const char* form : {"D", "N", "B", "P"}) {
    ASSERT_TRUE(Guid::TryParse(g.ToString(form), back)) << form;
    EXPECT_EQ(back, g);
  }
  // Surrounding spaces, braces and capital letters are accepted on input, while output is lower
  // case.
  ASSERT_TRUE(Guid::TryParse(" {0F8FAD5B-D9CB-469F-A165-70867728950E} ", back));
  EXPECT_EQ(back.ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(back.ToString("N"), "0f8fad5bd9cb469fa16570867728950e");
  EXPECT_EQ(Guid::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
  // In order: empty, one digit short, a letter that is not hexadecimal, a misplaced dash, and a
  // brace that is never closed.
  for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950g",
                          "0f8fad5bd-9cb-469f-a165-70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    Guid untouched = g;
    EXPECT_FALSE(Guid::TryParse(bad, untouched)) << bad;
    EXPECT_EQ(untouched, g);
  }
  EXPECT_EQ(Format(".{0}_{1}", back, "file.bin"), ".0f8fad5b-d9cb-469f-a165-70867728950e_file.bin");
}
