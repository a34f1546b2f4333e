/*
 * Checks the text that the CarFigures functions produce for a car: grouped numbers with units,
 * service dates, lower-cased Czech words and the address of the dealer's page. The tests call the
 * functions directly with literal input, so they need no fixture, frames or shared state.
 * Malformed input sits beside the good cases, and the expectations fix what appears then: a bare
 * unit, an empty date or no address.
 */
#include <gtest/gtest.h>

#include "ui/CarFigures.h"

namespace {

// The two group separators and the space before the unit stay even when their digits are missing,
// so "10" gives two spaces, 10, a space and the unit. Digits beyond nine stay in the leading
// group: "1234567890" becomes "1234 567 890".
TEST(CarFigures, PricesAndQuantitiesAreGroupedByThreeWithTheirUnit) {
  const struct {
    const char* text;
    std::string price, km;
  } cases[] = {
      {"123456", " 123 456 Kč", " 123 456 km"},
      {"638900", " 638 900 Kč", " 638 900 km"},
      {"1234567890", "1234 567 890 Kč", "1234 567 890 km"},
      {"10", "  10 Kč", "  10 km"},
      {"0", "   Kč", "   km"},      // no leading zeros: no digits at all
      {"123.5", "   Kč", "   km"},  // not a whole number
      {"12 000", "   Kč", "   km"},
      {"", "   Kč", "   km"},
      {"abc", "   Kč", "   km"},
  };
  for (const auto& c : cases) {
    // Price takes a parsed number while Kilometres takes the raw text. Text that WholeNumber
    // rejects must print the same as "0".
    EXPECT_EQ(CarFigures::Price(CarFigures::WholeNumber(c.text)), c.price) << c.text;
    EXPECT_EQ(CarFigures::Kilometres(c.text), c.km) << c.text;
  }
  EXPECT_EQ(CarFigures::EngineVolume("1968"), " 1 968 ccm");
  EXPECT_EQ(CarFigures::EnginePower("110"), "  110 kW");
}

TEST(CarFigures, DatesInServiceShowMonthAndYearAndNothingForABadDate) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"2025-06-20T00:00:00", "06/2025"},
      {"2019-11-01", "11/2019"},
      {"14.05.2019", "05/2019"},
      {"2019-13-01", ""},
      {"yesterday", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CarFigures::InService(c.text), c.shown) << c.text;
}

TEST(CarFigures, FuelAndBodyAreWrittenInLowerCaseCzechLettersIncluded) {
  EXPECT_EQ(CarFigures::Lower("Nafta"), "nafta");
  EXPECT_EQ(CarFigures::Lower("ŠKODA ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY"), "škoda žluťoučký kůň úpěl ďábelské ódy");
  EXPECT_EQ(CarFigures::Lower("Řízení"), "řízení");
}

TEST(CarFigures, TheDealerPageTakesTheCarIdAsOnePathSegment) {
  const std::string site = "https://www.vellmora.example/";
  // The slash before "redirect" appears once whether or not the site ends with one, as this case
  // and the next show.
  EXPECT_EQ(CarFigures::ProfileAddress(site, "4817011"), "https://www.vellmora.example/redirect/4817011/");
  EXPECT_EQ(CarFigures::ProfileAddress("http://dealer.example", "a b"), "http://dealer.example/redirect/a%20b/");
  // Dots inside a longer segment stay as they are, because the escaped slash keeps them from being
  // a path step; ".." as the whole id is refused below.
  EXPECT_EQ(CarFigures::ProfileAddress(site, "../admin?x=1#y"),
            "https://www.vellmora.example/redirect/..%2Fadmin%3Fx%3D1%23y/");
  EXPECT_FALSE(CarFigures::ProfileAddress(site, ""));
  EXPECT_FALSE(CarFigures::ProfileAddress(site, ".."));
  EXPECT_FALSE(CarFigures::ProfileAddress("file:///etc/", "1"));
  EXPECT_FALSE(CarFigures::ProfileAddress("-oProxyCommand=x", "1"));
}

}  // namespace
