// The document reader: member binding with defaults, lists and maps, enumerations, type names,
// and the refusal of anything that does not fit.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/json/Json.h"

namespace {

// Outer starts at Light rather than at zero, so a kept default can be told from a zeroed member.
enum class Shade : int32_t { none = 0, Light = 1, Dark = 2 };

// None of the defaults equals zero or empty. A reader that cleared a member missing from the
// document would therefore be caught.
struct Inner {
  int32_t count = 7;
  std::string label = "keep";
  float weight = 1.5f;
};

// The virtual destructor makes the type polymorphic, which the dynamic_cast checks on the elements
// of Outer::shapes depend on.
struct Shape {
  virtual ~Shape() = default;
};
struct Circle : Shape {
  float radius = 1;
};
struct Square : Shape {
  float side = 1;
};

// Target of most tests, with one member for each kind of binding: text, flag, enumeration, nested
// record, lists of records and of text, maps to numbers and to records, and a list of polymorphic
// pointers.
struct Outer {
  std::string name = "default";
  bool flag = false;
  Shade shade = Shade::Light;
  Inner inner;
  std::vector<Inner> items;
  std::vector<std::string> tags;
  std::map<std::string, int32_t> scores;
  std::map<std::string, Inner> byName;
  std::vector<std::shared_ptr<Shape>> shapes;
};

}  // namespace

namespace engine::json {
// A specialisation has to stand in the namespace of its template and needs the complete record
// type, so the unnamed namespace is closed before these and opened again after them.
template <>
struct Record<Inner> {
  static constexpr std::string_view type = "Test.Inner";
  static void Describe(Members<Inner>& m) {
    // Each call binds one document key to a member pointer and returns something callable again,
    // which is what lets the bindings be chained.
    m("count", &Inner::count)("label", &Inner::label)("weight", &Inner::weight);
  }
};
template <>
struct Record<Shape> {
  // A base carries only its type name and no member description. Elements have to name a derived
  // type; one that names Test.Shape itself is refused.
  static constexpr std::string_view type = "Test.Shape";
};
template <>
struct Record<Circle> {
  static constexpr std::string_view type = "Test.Circle";
  static void Describe(Members<Circle>& m) { m("radius", &Circle::radius); }
};
template <>
struct Record<Square> {
  static constexpr std::string_view type = "Test.Square";
  static void Describe(Members<Square>& m) { m("side", &Square::side); }
};
template <>
struct Record<Outer> {
  static constexpr std::string_view type = "Test.Outer";
  static void Describe(Members<Outer>& m) {
    m("name", &Outer::name)("flag", &Outer::flag)("shade", &Outer::shade)("inner", &Outer::inner)(
        "items", &Outer::items)("tags", &Outer::tags)("scores", &Outer::scores)("byName", &Outer::byName)(
        "shapes", &Outer::shapes);
  }
};
}  // namespace engine::json

namespace {

using engine::json::Status;

// Registry of the record types a document may name. AddDerived ties Circle and Square to Shape, so
// that an element declared as Shape can become either. It is built on first use and lives until
// the program ends, so the pointer to it placed in Options stays valid through a read.
const engine::json::TypeRegistry& Types() {
  static const engine::json::TypeRegistry t = [] {
    engine::json::TypeRegistry r;
    r.Add<Outer>().Add<Inner>().Add<Shape>().AddDerived<Shape, Circle>().AddDerived<Shape, Square>();
    return r;
  }();
  return t;
}

// Reads with type names checked against the registry. The document name "test" reappears in the
// logged refusal, where the refusal test looks for it.
Status ReadTyped(std::string_view text, Outer& out) {
  engine::json::Options o;
  o.document = "test";
  o.types = &Types();
  return engine::json::ReadDocument(text, out, o);
}

// Leaves the registry unset: type names are then skipped unread, and polymorphic members cannot be
// made.
Status ReadPlain(std::string_view text, Outer& out) {
  engine::json::Options o;
  o.document = "test";
  return engine::json::ReadDocument(text, out, o);
}

struct Case {
  const char* what;
  const char* json;
  // Returns void, as the ASSERT macros require. A failed ASSERT inside leaves just this check, and
  // the loop goes on with the next case.
  std::function<void(const Outer&)> check;
};

TEST(JsonReader, AbsentMembersKeepDefaultsAtEveryLevel) {
  const Case cases[] = {
      {"empty object", R"({})",
       [](const Outer& o) {
         EXPECT_EQ(o.name, "default");
         EXPECT_EQ(o.shade, Shade::Light);
         EXPECT_EQ(o.inner.count, 7);
         EXPECT_EQ(o.inner.label, "keep");
         EXPECT_TRUE(o.items.empty());
       }},
      {"partial nested record", R"({"inner": {"count": 3}})",
       [](const Outer& o) {
         EXPECT_EQ(o.inner.count, 3);
         EXPECT_EQ(o.inner.label, "keep");
         EXPECT_FLOAT_EQ(o.inner.weight, 1.5f);
       }},
      {"list members start from their defaults", R"({"items": [{"label": "a"}, {}]})",
       [](const Outer& o) {
         ASSERT_EQ(o.items.size(), 2u);
         EXPECT_EQ(o.items[0].label, "a");
         EXPECT_EQ(o.items[0].count, 7);
         // The second element is an empty object, yet it still yields a record, filled with the
         // defaults of Inner.
         EXPECT_EQ(o.items[1].label, "keep");
       }},
      {"null record keeps defaults, null string is empty", R"({"inner": null, "name": null})",
       [](const Outer& o) {
         EXPECT_EQ(o.inner.count, 7);
         // Null acts differently by kind: a record ignores it and keeps its defaults, while a
         // string is emptied and loses "default".
         EXPECT_EQ(o.name, "");
       }},
      {"unknown members are ignored", R"({"other": [1, {"x": 2}], "flag": true})",
       [](const Outer& o) { EXPECT_TRUE(o.flag); }},
      {"enumerations from integers, floats from integers", R"({"shade": 2, "inner": {"weight": 4}})",
       [](const Outer& o) {
         EXPECT_EQ(o.shade, Shade::Dark);
         EXPECT_FLOAT_EQ(o.inner.weight, 4.0f);
       }},
      {"maps", R"({"scores": {"a": 1, "b": -2}, "byName": {"x": {"count": 9}}})",
       [](const Outer& o) {
         EXPECT_EQ(o.scores.at("a"), 1);
         EXPECT_EQ(o.scores.at("b"), -2);
         EXPECT_EQ(o.byName.at("x").count, 9);
         // Values of a map are built from the defaults of their type too, so a label missing from
         // the entry is still "keep".
         EXPECT_EQ(o.byName.at("x").label, "keep");
       }},
      {"UTF-8 text", R"({"name": "žlutá \u0161edá"})", [](const Outer& o) { EXPECT_EQ(o.name, "žlutá šedá"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outer o;
    // A refused read ends the whole test here, since running the check on an unread record would
    // only add misleading failures.
    ASSERT_EQ(ReadTyped(c.json, o), Status::Ok);
    c.check(o);
  }
}

// A list may be a bare array or an object holding the array under "$values", with or without a
// "$type" beside it. Assembly names of the system library may differ (mscorlib or
// System.Private.CoreLib), but the element type has to match the member.
TEST(JsonReader, ListsComeAsArraysOrAsTypedValues) {
  const Case cases[] = {
      {"plain array", R"({"tags": ["a", "b"]})", [](const Outer& o) { EXPECT_EQ(o.tags.size(), 2u); }},
      {"$values without $type", R"({"tags": {"$values": ["a", "b", "c"]}})",
       [](const Outer& o) { EXPECT_EQ(o.tags.size(), 3u); }},
      {"list of records",
       R"({"items": {"$type": "System.Collections.Generic.List`1[[Test.Inner, Vellmora.Client]], mscorlib",
                     "$values": [{"count": 1}]}})",
       [](const Outer& o) { EXPECT_EQ(o.items.at(0).count, 1); }},
      {"array of records", R"({"items": {"$type": "Test.Inner[], Vellmora.Client", "$values": [{}, {}]}})",
       [](const Outer& o) { EXPECT_EQ(o.items.size(), 2u); }},
      {"list of strings",
       R"({"tags": {"$type": "System.Collections.Generic.List`1[[System.String, System.Private.CoreLib]], System.Private.CoreLib",
                    "$values": ["x"]}})",
       [](const Outer& o) { EXPECT_EQ(o.tags.at(0), "x"); }},
      {"typed map",
       R"({"scores": {"$type": "System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System.Int32, mscorlib]], mscorlib", "k": 5}})",
       [](const Outer& o) {
         // The "$type" key sits among the entries of the map but must not become one, hence
         // exactly one score.
         EXPECT_EQ(o.scores.size(), 1u);
         EXPECT_EQ(o.scores.at("k"), 5);
       }},
      {"typed records, polymorphic members",
       R"({"$type": "Test.Outer, Vellmora.Client",
           "inner": {"$type": "Test.Inner, Vellmora.Client", "count": 2},
           "shapes": {"$type": "System.Collections.Generic.List`1[[Test.Shape, Vellmora.Client]], mscorlib",
                      "$values": [{"$type": "Test.Square, Vellmora.Client", "side": 3},
                                  {"radius": 2, "$type": "Test.Circle, Vellmora.Client"}, null]}})",
       [](const Outer& o) {
         EXPECT_EQ(o.inner.count, 2);
         // The document lists three elements, but the trailing null is dropped, which leaves two.
         ASSERT_EQ(o.shapes.size(), 2u);
         auto* sq = dynamic_cast<Square*>(o.shapes[0].get());
         // Here "$type" follows "radius", so the type has to be found wherever it stands in the
         // object, before the members are bound.
         auto* ci = dynamic_cast<Circle*>(o.shapes[1].get());
         ASSERT_TRUE(sq && ci);
         EXPECT_FLOAT_EQ(sq->side, 3);
         EXPECT_FLOAT_EQ(ci->radius, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outer o;
    ASSERT_EQ(ReadTyped(c.json, o), Status::Ok);
    c.check(o);
  }
}

// A refusal covers the whole document: one bad value deep inside leaves the caller's record as it
// was and logs a single error line that gives the path to the value and the reason. For example,
// 4294967296 is 2^32, which does not fit the int32_t of a score, and is reported under "scores.a".
TEST(JsonReader, RefusesWholeDocumentWithItsReason) {
  struct Refusal {
    const char* what;
    std::string json;
    const char* reason;  // fragment of the logged line
  };
  const Refusal cases[] = {
      {"polymorphic member without $type", R"({"shapes": [{"side": 1}]})", "shapes[0]: missing \"$type\""},
      {"foreign type name", R"({"inner": {"$type": "System.IO.FileInfo, mscorlib"}})", "inner.$type: type"},
      {"another record in place of the declared one", R"({"inner": {"$type": "Test.Outer, Vellmora.Client"}})",
       "is not accepted here"},
      {"our record from another module", R"({"$type": "Test.Outer, Other.Module"})", "is not accepted here"},
      {"abstract base as a member", R"({"shapes": [{"$type": "Test.Shape, Vellmora.Client"}]})", "shapes[0]"},
      {"list of another element",
       R"({"tags": {"$type": "System.Collections.Generic.List`1[[Test.Inner, Vellmora.Client]], mscorlib", "$values": []}})",
       "tags.$type"},
      {"type name that is not text", R"({"inner": {"$type": 5}})", "inner.$type: expected a type name"},
      {"text where a number is needed", R"({"inner": {"count": "3"}})", "inner.count: expected a number"},
      {"number where text is needed", R"({"name": 5})", "name: expected a string"},
      {"null where a flag is needed", R"({"flag": null})", "flag: expected true or false"},
      {"text where a flag is needed", R"({"flag": "true"})", "flag: expected true or false"},
      {"fraction where a whole number is needed", R"({"inner": {"count": 1.5}})", "expected a whole number"},
      {"number beyond 32 bits", R"({"scores": {"a": 4294967296}})", "scores.a: number out of range"},
      {"enumeration as a name", R"({"shade": "Dark"})", "shade: expected a number"},
      {"object where a list is needed", R"({"items": {"count": 1}})", "items: expected a list"},
      {"array where a record is needed", R"({"inner": []})", "inner: expected an object"},
      {"array at the root", R"([])", "expected an object"},
      {"truncated", R"({"items": [{"count": 1}, {"cou)", "refused"},
      {"trailing garbage", R"({} {})", "refused"},
      {"empty text", "", "refused"},
      {"bytes that are not UTF-8", "{\"name\": \"\xC3\x28\"}", "refused"},
      {"overlong encoding", "{\"name\": \"\xC0\xAF\"}", "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case and ahead of the read, so the count of lines below covers this one
    // refusal.
    engine::LogCapture cap;
    Outer o;
    // Differs from the default as well as from anything in the documents, so both a partial write
    // and a reset of the record would show.
    o.name = "before";
    EXPECT_EQ(ReadTyped(c.json, o), Status::Refused);
    EXPECT_EQ(o.name, "before");  // the caller's record is untouched
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(cap.Contains("[JSON] test refused: ")) << cap.Lines()[0].text;
    EXPECT_TRUE(cap.Contains(c.reason)) << cap.Lines()[0].text;
  }
}

// A document that is just null, spaces around it allowed, has a status of its own and leaves the
// record alone, so callers can tell it from a refusal. A leading UTF-8 byte order mark is skipped.
TEST(JsonReader, NullDocumentAndByteOrderMark) {
  Outer o;
  o.name = "before";
  EXPECT_EQ(ReadTyped(" null ", o), Status::Null);
  EXPECT_EQ(o.name, "before");
  EXPECT_EQ(ReadTyped("\xEF\xBB\xBF{\"name\": \"bom\"}", o), Status::Ok);
  EXPECT_EQ(o.name, "bom");
}

// Without a registry any "$type" text passes, even one that names no real type, and "$values" is
// still unwrapped. A polymorphic element is refused even when its type name is a proper one, as
// nothing can map the name to a class.
TEST(JsonReader, PlainSettingsSkipTypeNamesButCannotReadPolymorphicMembers) {
  Outer o;
  EXPECT_EQ(ReadPlain(R"({"$type": "Anything, At.All", "inner": {"$type": "x", "count": 4},
                           "tags": {"$type": "y", "$values": ["a"]}})",
                      o),
            Status::Ok);
  EXPECT_EQ(o.inner.count, 4);
  EXPECT_EQ(o.tags.size(), 1u);

  engine::LogCapture cap;
  Outer p;
  EXPECT_EQ(ReadPlain(R"({"shapes": [{"$type": "Test.Circle, Vellmora.Client"}]})", p), Status::Refused);
  EXPECT_TRUE(cap.Contains("shapes[0]: a typed member cannot be read without type names"));
}

TEST(JsonReader, ModuleNameIsASetting) {
  const char* doc = R"({"$type": "Test.Outer, Dealer.Records", "name": "x"})";
  Outer o;
  {
    // Takes the expected error line for this scope alone.
    engine::LogCapture cap;
    EXPECT_EQ(ReadTyped(doc, o), Status::Refused);
  }
  // This setting is global and applies to later reads in the process. It has to be put back before
  // the test ends, or documents naming Vellmora.Client in other tests would be refused.
  engine::json::SetTypeModule("Dealer.Records");
  EXPECT_EQ(ReadTyped(doc, o), Status::Ok);
  engine::json::SetTypeModule("");  // back to the default
  EXPECT_EQ(engine::json::TypeModule(), engine::json::kDefaultTypeModule);

  engine::json::Options opts;
  opts.types = &Types();
  // The module can also be set for a single read. The global one is back at its default by now, so
  // success here comes from the option.
  opts.module = "Dealer.Records";
  Outer p;
  EXPECT_EQ(engine::json::ReadDocument(std::string_view(doc), p, opts), Status::Ok);
}

// Ignoring case reaches into nested records as well, as "Count" inside "Inner" shows. Without the
// option "NAME" is just an unknown member, and the default stays.
TEST(JsonReader, MemberNamesIgnoringCaseWhenAsked) {
  engine::json::Options opts;
  opts.ignoreCase = true;
  Outer o;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"({"NAME": "a", "Inner": {"Count": 2}})"), o, opts),
            Status::Ok);
  EXPECT_EQ(o.name, "a");
  EXPECT_EQ(o.inner.count, 2);

  Outer exact;
  ASSERT_EQ(ReadPlain(R"({"NAME": "a"})", exact), Status::Ok);
  EXPECT_EQ(exact.name, "default");
}

// Records of one type usually repeat their key order; any order, unknown keys and keys that match
// only ignoring case still land in the right members.
TEST(JsonReader, MembersFoundWhateverTheirOrderFromRecordToRecord) {
  std::vector<Inner> items;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"([{"count": 1, "label": "a"}, {"label": "b", "count": 2},
      {"extra": 0, "count": 3}, {"weight": 4, "count": 4}, {"count": 5, "count": 6}, {"label": "f"}])"),
                                       items),
            Status::Ok);
  ASSERT_EQ(items.size(), 6u);
  // The fifth record repeats "count" with 5 and then 6, and the later value wins. The sixth has no
  // count and keeps 7.
  const int32_t counts[] = {1, 2, 3, 4, 6, 7};
  // Records three to five have no label; "keep" shows that nothing leaked over from the record
  // before.
  const char* labels[] = {"a", "b", "keep", "keep", "keep", "f"};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].count, counts[i]) << i;
    EXPECT_EQ(items[i].label, labels[i]) << i;
  }
  EXPECT_EQ(items[3].weight, 4.0f);

  engine::json::Options opts;
  opts.ignoreCase = true;
  // The spelling changes from record to record and back again, so a key position remembered from
  // one record must not mislead the next.
  std::vector<Inner> anyCase;
  ASSERT_EQ(engine::json::ReadDocument(
                std::string_view(R"([{"count": 1}, {"COUNT": 2}, {"count": 3}, {"Label": "d"}])"), anyCase, opts),
            Status::Ok);
  ASSERT_EQ(anyCase.size(), 4u);
  EXPECT_EQ(anyCase[1].count, 2);
  EXPECT_EQ(anyCase[2].count, 3);
  EXPECT_EQ(anyCase[3].label, "d");

  std::vector<Inner> exact;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"([{"count": 1}, {"COUNT": 2}])"), exact), Status::Ok);
  // With exact matching "COUNT" is unknown, so the second record keeps the default 7 instead of 2.
  EXPECT_EQ(exact[1].count, 7);
}

// The root need not be a record: a list or a map can be the target directly, and the default
// options suffice for it.
TEST(JsonReader, RootListsAndMaps) {
  std::vector<std::string> names;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"(["a", "b"])"), names), Status::Ok);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  std::map<std::string, int32_t> answer;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"({"code": 200})"), answer), Status::Ok);
  EXPECT_EQ(answer.at("code"), 200);
}

// Text members do not own their characters. They point into the TextBuffer given in the options,
// which therefore has to outlive the record.
struct Kept {
  engine::json::Text name = "default";
  std::vector<engine::json::Text> aliases;
};

}  // namespace

namespace engine::json {
template <>
struct Record<Kept> {
  static constexpr std::string_view type = "Test.Kept";
  static void Describe(Members<Kept>& m) { m("name", &Kept::name)("aliases", &Kept::aliases); }
};
}  // namespace engine::json

namespace {

TEST(JsonReader, TextMembersAreKeptInTheBufferOfTheRead) {
  engine::json::TextBuffer texts;
  engine::json::Options o;
  o.texts = &texts;
  Kept k;
  std::string text = R"({"name": "Škoda", "aliases": ["a", "", "bc"]})";
  ASSERT_EQ(engine::json::ReadDocument(text, k, o), Status::Ok);
  // Same length, so the characters are overwritten in place and a member still pointing into the
  // source would now read as x's.
  text.assign(text.size(), 'x');  // the document's text is gone; the members are copies
  EXPECT_EQ(k.name, "Škoda");
  EXPECT_EQ(k.aliases, (std::vector<engine::json::Text>{"a", "", "bc"}));
  // Size is counted in bytes: "Škoda" takes 6 in UTF-8, "a" one, "bc" two and the empty text none,
  // 9 in all with no terminators.
  EXPECT_EQ(texts.Bytes(), std::string_view("Škoda").size() + 3);

  Kept absent;
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"({"aliases": null})"), absent, o), Status::Ok);
  EXPECT_EQ(absent.name, "default");
  // Reads into the same record again: a missing name left "default" alone, while an explicit null
  // empties it.
  ASSERT_EQ(engine::json::ReadDocument(std::string_view(R"({"name": null})"), absent, o), Status::Ok);
  EXPECT_TRUE(absent.name.empty());

  // Without a buffer a text has nowhere to live: the document is refused, not read half.
  engine::LogCapture cap;
  Kept unread;
  EXPECT_EQ(engine::json::ReadDocument(std::string_view(R"({"name": "x"})"), unread), Status::Refused);
  EXPECT_TRUE(cap.Contains("refused: name: no buffer to keep texts in")) << cap.Texts().back();
  // The default needs no buffer, and the refused read has not replaced it.
  EXPECT_EQ(unread.name, "default");
}

// Works on the parsed tree directly, without a record to bind to. A failed parse fills the error
// text and leaves a null root, and the same Document can then parse again.
TEST(JsonDocument, WalksValuesByHand) {
  engine::json::Document doc;
  std::string error;
  EXPECT_FALSE(doc.Parse("{\"a\": [1,", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(doc.Root().IsNull());

  ASSERT_TRUE(doc.Parse(R"({"a": [1, -2, 3.5, "x", true, null], "b": {"c": 18446744073709551615}})"));
  engine::json::Value a, b, c;
  ASSERT_TRUE(doc.Root().Find("a", a));
  ASSERT_TRUE(doc.Root().Find("b", b));
  // Find reports a missing key by returning false, so c is not used until the later Find has
  // filled it.
  EXPECT_FALSE(doc.Root().Find("z", c));
  EXPECT_EQ(a.Size(), 6u);
  std::vector<engine::json::Value::Kind> kinds;
  for (auto v : a.Elements()) kinds.push_back(v.kind());
  using K = engine::json::Value::Kind;
  // Kinds follow the way a number is written: 1 and -2 are Int, 3.5 is Double.
  EXPECT_EQ(kinds, (std::vector<K>{K::Int, K::Int, K::Double, K::String, K::Bool, K::Null}));
  ASSERT_TRUE(b.Find("c", c));
  // 2^64 - 1 lies beyond the signed 64-bit range, so it becomes UInt and keeps its exact value
  // instead of being rounded to a double.
  EXPECT_EQ(c.kind(), K::UInt);
  EXPECT_EQ(c.AsUInt(), 18446744073709551615ull);
  std::vector<std::string> keys;
  for (auto m : doc.Root().Members()) keys.emplace_back(m.key);
  // Members are walked in document order.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
