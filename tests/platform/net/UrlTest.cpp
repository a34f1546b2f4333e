/*
 * Checks the URL helpers and the HTTP date reader with tables of inputs and expected results,
 * using no server and no main-thread queue.
 */
#include <gtest/gtest.h>

#include "platform/net/HttpDate.h"
#include "platform/net/Url.h"

using namespace engine;

// Escaping works on UTF-8 bytes: Š is the two bytes C5 A0 and becomes %C5%A0. The slash is escaped
// too, so this is for single values and not for whole addresses.
TEST(Url, EscapeAndUnescape) {
  struct Case {
    const char* plain;
    const char* escaped;
  } cases[] = {{"photo.jpg", "photo.jpg"},
               {"a b&c=d", "a%20b%26c%3Dd"},
               {"Škoda/1?#+", "%C5%A0koda%2F1%3F%23%2B"},
               {"~-._", "~-._"}};
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeURL(c.plain), c.escaped);
    EXPECT_EQ(UnescapeURL(c.escaped), c.plain);
  }
  EXPECT_EQ(UnescapeURL("a+b%2"), "a+b%2");  // malformed escapes stay
  // The second argument turns a plus into a space; without it, as above, the plus stays.
  EXPECT_EQ(UnescapeURL("a+b%zz", true), "a b%zz");
  // Repeated keys keep their order and are not merged, and an empty pair still yields a bare "=".
  EXPECT_EQ(FormEncode({{"k", "1"}, {"k", "a b"}, {"", ""}}), "k=1&k=a%20b&=");
}

// A base without a trailing slash loses its last segment: "/api" plus "showrooms/get" gives
// "/showrooms/get", while "/api/" keeps the folder.
TEST(Url, ResolveRelativeReferences) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"http://h:1/api/", "showrooms/get", "http://h:1/api/showrooms/get"},
      {"http://h:1/api", "showrooms/get", "http://h:1/showrooms/get"},
      {"http://h:1/", "api/cars/media?name=a%20b&checksum=0", "http://h:1/api/cars/media?name=a%20b&checksum=0"},
      {"http://h:1/api/", "https://other/x", "https://other/x"},
      {"http://h:1/a/b/", "../c", "http://h:1/a/c"},
      {"not an address", "x", nullptr},
      {"", "x", nullptr},
  };
  for (const auto& c : cases) {
    auto got = ResolveUrl(c.base, c.reference);
    if (c.expected) EXPECT_EQ(got.value_or("<none>"), c.expected) << c.base << " + " << c.reference;
    else EXPECT_FALSE(got) << c.base << " + " << c.reference;
  }
}

// A count of seconds such as "120" is not a date and gives nothing, which differs from the valid
// time 0 of the epoch.
TEST(HttpDate, ReadsTheFixedDateFormInUtc) {
  struct Case {
    const char* text;
    std::optional<std::time_t> expected;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},  {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Fri, 25 Dec 2026 23:59:59 GMT", 1798243199}, {"120", std::nullopt},
      {"06 Nov 1994 08:49:37", std::nullopt},        {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.expected) << c.text;
}
