#pragma once
// The one reader for the backend's JSON documents (manifests, stock, binder, directory, translation
// packages, small answers). Records describe their members once (engine::json::Record<T>); the
// reader fills them by member name:
// - members absent from the document keep the values the record already holds, also inside
//   nested records;
// - lists come as plain arrays or as {"$type": ..., "$values": [...]}; they are appended to;
// - enumerations come as integers;
// - with a type registry, "$type" members are checked wherever they appear and required on the
//   members of polymorphic lists; a type name the registry does not accept refuses the document;
// - a value of the wrong kind, truncated text or bytes that are not UTF-8 refuse the document.
// A refused document is logged and leaves the caller's record untouched. Nothing throws.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/json/Text.h"

namespace engine::json {

// The module name written after the comma in "$type" values ("Client.Models.Data.CarData,
// Vellmora.Client"). The backend and the client must agree on it; the deployment settings set it.
inline constexpr std::string_view kDefaultTypeModule = "Vellmora.Client";
std::string TypeModule();
void SetTypeModule(std::string module);

// Each thread reads with one parser whose buffers are kept for the next document (they grow to the
// largest document read). After a large one-off document, release them.
void ReleaseParserMemory();

// A read-only view of one value inside a parsed document. Valid while its document lives.
class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::UInt || kind_ == Kind::Double; }
  // The accessors expect the matching kind; other kinds give false / 0 / empty.
  bool AsBool() const;
  int64_t AsInt() const;
  uint64_t AsUInt() const;
  double AsDouble() const;  // any number
  std::string_view AsString() const;
  // The value as minified JSON text ("1.5", "true", "\"text\"", "[1,2]"); "null" for null.
  std::string ToJson() const;
  // Elements of an array or members of an object (0 for other kinds).
  size_t Size() const;
  // Member of an object by exact key.
  bool Find(std::string_view key, Value& out) const;

  struct Member;

  class ElementIterator {
   public:
    Value operator*() const;
    ElementIterator& operator++();
    bool operator==(const ElementIterator& o) const { return std::memcmp(raw_, o.raw_, sizeof raw_) == 0; }

   private:
    friend struct Access;
    alignas(8) unsigned char raw_[16] = {};
  };
  class MemberIterator {
   public:
    Member operator*() const;
    MemberIterator& operator++();
    bool operator==(const MemberIterator& o) const { return std::memcmp(raw_, o.raw_, sizeof raw_) == 0; }

   private:
    friend struct Access;
    alignas(8) unsigned char raw_[16] = {};
  };
  template <typename It>
  struct Range {
    It b, e;
    It begin() const { return b; }
    It end() const { return e; }
  };
  // Iteration over an array's elements / an object's members; empty for other kinds.
  Range<ElementIterator> Elements() const;
  Range<MemberIterator> Members() const;

 private:
  friend struct Access;
  alignas(8) unsigned char raw_[16] = {};
  Kind kind_ = Kind::Null;  // a default value is null and refers to no document
};

struct Value::Member {
  std::string_view key;
  Value value;
};

// A parsed document that owns its text. For callers that walk values by hand.
class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  // False (with the reason) when the text is not one complete JSON value in UTF-8.
  bool Parse(std::string_view text, std::string* error = nullptr);
  Value Root() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class TypeRegistry;

struct Options {
  // Named in the refusal line ("[JSON] showroom manifest refused: ...").
  std::string_view document = "document";
  // The record types this kind of document may name. nullptr reads with plain settings: "$type"
  // members are skipped and polymorphic members cannot be read.
  const TypeRegistry* types = nullptr;
  // Member names also match when they differ only in ASCII letter case (an exact match wins).
  bool ignoreCase = false;
  // Module name after the comma in "$type"; empty takes TypeModule().
  std::string module;
  // Where Text members are kept. Records with Text members cannot be read without one.
  TextBuffer* texts = nullptr;
};

// The state of one read: the options and the first failure with its location.
class Reader {
 public:
  explicit Reader(const Options& options);

  // A reader with the same settings and no failure, for reading part of the same document.
  Reader Fresh() const {
    Reader r(*this);
    r.failed_ = false;
    r.reason_.clear();
    r.path_.clear();
    return r;
  }
  // Takes over the failure of a reader that read part of this document.
  void Adopt(const Reader& part) {
    failed_ = part.failed_;
    reason_ = part.reason_;
    path_ = part.path_;
  }

  const TypeRegistry* types() const { return types_; }
  bool ignoreCase() const { return ignoreCase_; }
  const std::string& module() const { return module_; }
  TextBuffer* texts() const { return texts_; }
  void SetTexts(TextBuffer* texts) { texts_ = texts; }

  // Records the reason of the failure (the first one counts); returns false.
  bool Fail(std::string reason);
  // Adds a location to the failure on its way out: a member name or a list index.
  bool In(std::string_view member);
  bool In(size_t index);
  bool failed() const { return failed_; }
  // "Objects[1].Components[0]: missing \"$type\"".
  std::string Reason() const;

 private:
  const TypeRegistry* types_;
  bool ignoreCase_;
  std::string module_;
  TextBuffer* texts_;
  bool failed_ = false;
  std::string reason_;
  std::vector<std::string> path_;  // innermost first
};

// How the reader sees a record type. Specialise with
//   static constexpr std::string_view type = "Client.Models.Data.Photo";   (the name in "$type")
//   static void Describe(Members<Photo>& m) { m("ID", &Photo::ID)("IsMain", &Photo::IsMain); }
// and, for a record without a parameterless form, static std::shared_ptr<T> Make().
template <typename T>
struct Record {};

template <typename T>
class Members;

template <typename T>
concept Described = requires(Members<T>& m) {
  Record<T>::Describe(m);
};
// A record known by name (abstract bases have a name and no members).
template <typename T>
concept Named = requires {
  Record<T>::type;
};

template <typename T>
bool Read(Reader& r, Value v, T& out);

namespace detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <typename V, typename H, typename E, typename A>
struct IsStringMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The element of a typed collection as it appears inside a "$type" value.
struct ElementName {
  std::string_view name;   // "Client.Models.Data.Photo" or "System.String"
  bool primitive = false;  // lives in the runtime library, not in the records' module
};
// Checks a "$type" value against the record expected at this place.
bool CheckRecordType(Reader& r, std::string_view typeValue, std::string_view recordName);
// The record named by a "$type" value, when its module is ours ("" otherwise).
std::string_view RecordTypeName(const Reader& r, std::string_view typeValue);
// Checks a "$type" value of a list / map wrapper against the expected element type.
bool CheckListType(Reader& r, std::string_view typeValue, ElementName element);
bool CheckMapType(Reader& r, std::string_view typeValue, ElementName element);

template <typename T>
constexpr ElementName ElementNameOf() {
  using D = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, Text>) return {"System.String", true};
  else if constexpr (std::is_same_v<D, bool>) return {"System.Boolean", true};
  else if constexpr (std::is_same_v<D, int32_t>) return {"System.Int32", true};
  else if constexpr (std::is_same_v<D, int64_t>) return {"System.Int64", true};
  else if constexpr (std::is_same_v<D, float>) return {"System.Single", true};
  else if constexpr (std::is_same_v<D, double>) return {"System.Double", true};
  else if constexpr (IsShared<D>::value) return ElementNameOf<typename D::element_type>();
  else if constexpr (Named<D>) return {Record<D>::type, false};
  else return {"", true};
}
}  // namespace detail

// The accepted record names of one kind of document, and the concrete records a polymorphic
// member may hold.
class TypeRegistry {
 public:
  using PolyRead = bool (*)(Reader&, Value, void* sharedBase);

  template <typename T>
  TypeRegistry& Add() {
    names_.emplace_back(Record<T>::type);
    return *this;
  }
  // T is one concrete record a std::shared_ptr<Base> member may hold.
  template <typename Base, typename T>
  TypeRegistry& AddDerived() {
    static_assert(std::is_base_of_v<Base, T>);
    Add<T>();
    derived_.push_back({std::type_index(typeid(Base)), Record<T>::type, &ReadDerived<Base, T>});
    return *this;
  }

  bool Accepts(std::string_view recordName) const;
  PolyRead FindDerived(std::type_index base, std::string_view recordName) const;

 private:
  template <typename Base, typename T>
  static bool ReadDerived(Reader& r, Value v, void* out) {
    std::shared_ptr<T> made;
    if constexpr (requires { Record<T>::Make(); }) {
      made = Record<T>::Make();
    } else {
      made = std::make_shared<T>();
    }
    if (!Read(r, v, *made)) return false;
    *static_cast<std::shared_ptr<Base>*>(out) = std::move(made);
    return true;
  }
  struct Derived {
    std::type_index base;
    std::string_view name;
    PolyRead read;
  };
  std::vector<std::string_view> names_;
  std::vector<Derived> derived_;
};

namespace detail {
// One member of a record's table. `read` receives the entry back (it holds the member pointer).
// Strings and texts also give their address through `at`, so the common case is assigned without
// going through a Value.
// The length and the first seven bytes of a member name: one comparison rules out most names.
inline uint64_t KeyTag(std::string_view key) {
  uint64_t head = 0;
  if (key.size() >= 8) {
    std::memcpy(&head, key.data(), 8);  // one load; the eighth byte is masked off below
  } else {
    for (size_t i = 0; i < key.size(); ++i)
      head |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  }
  if constexpr (std::endian::native == std::endian::big) head = __builtin_bswap64(head);
  return (head & 0x00ffffffffffffffull) | (static_cast<uint64_t>(key.size() & 0xff) << 56);
}

enum class Plain : uint8_t { Other, String, Text, Bool };
template <typename M>
constexpr Plain PlainOf() {
  if constexpr (std::is_same_v<M, std::string>) return Plain::String;
  else if constexpr (std::is_same_v<M, Text>) return Plain::Text;
  else if constexpr (std::is_same_v<M, bool>) return Plain::Bool;
  else return Plain::Other;
}

struct MemberEntry {
  std::string_view key;
  uint64_t tag = 0;  // KeyTag(key)
  bool (*read)(Reader&, Value, void* record, const MemberEntry&) = nullptr;
  Plain plain = Plain::Other;
  void* (*at)(void* record, const MemberEntry&) = nullptr;  // the member's address, for plain members
  // Where a plain member lies in its record, when the member pointer gives it (-1 otherwise): the
  // common case is then assigned without a call.
  std::ptrdiff_t offset = -1;
  alignas(8) unsigned char member[16] = {};  // the member pointer, or the address of a custom reader
};
// The members of one record type, with a small open-addressing index over their tags.
class MemberTable {
 public:
  MemberTable();
  void Add(MemberEntry e);
  // The entry named exactly `key` (or, with ignoreCase, up to ASCII letter case), or nullptr.
  const MemberEntry* Find(std::string_view key, bool ignoreCase) const;
  // Find for the member at `position` of an object. Records of one type mostly repeat their key
  // order, so the entry found at that position last time is tried first.
  const MemberEntry* FindAt(size_t position, std::string_view key, bool ignoreCase) const;
  // The entry found at `position` last time, or nullptr; the caller checks its name.
  const MemberEntry* Guess(size_t position) const {
    if (position >= kOrderPositions) return nullptr;
    const uint16_t last = order_[position].load(std::memory_order_relaxed);
    return last ? &entries_[last - 1] : nullptr;
  }

  // The entries found at the first positions of the objects read last (entry index + 1, 0 when
  // unknown). Shared by the threads that read; a stale or torn guess is only a guess.
  static constexpr size_t kOrderPositions = 32;

 private:
  std::vector<MemberEntry> entries_;
  std::vector<uint16_t> slots_;  // entry index + 1; 0 is empty
  unsigned shift_ = 64;
  std::unique_ptr<std::atomic<uint16_t>[]> order_;
};
// Reads the members of object `v` into `record` through the table; "$type" members are checked
// against recordType.
bool ReadMembers(Reader& r, Value v, std::string_view recordType, const MemberTable& table, void* record);
}  // namespace detail

// The member table of a record type, built once from Record<T>::Describe. Each entry reads its
// member through a plain function pointer.
template <typename T>
class Members {
 public:
  using ReadFn = std::function<bool(Reader&, Value, T&)>;

  template <typename M>
  Members& operator()(std::string_view key, M T::*member) {
    static_assert(sizeof(member) <= sizeof(detail::MemberEntry::member) && std::is_trivially_copyable_v<M T::*>);
    detail::MemberEntry e;
    e.key = key;
    e.tag = detail::KeyTag(key);
    e.read = &ReadMember<M>;
    e.plain = detail::PlainOf<M>();
    if constexpr (detail::PlainOf<M>() != detail::Plain::Other) {
      e.at = &MemberAt<M>;
      // Under the Itanium C++ ABI (GCC and Clang) a pointer to a data member is the member's
      // offset in its record.
      if constexpr (sizeof member == sizeof(std::ptrdiff_t)) e.offset = std::bit_cast<std::ptrdiff_t>(member);
    }
    std::memcpy(e.member, &member, sizeof member);
    table_.Add(e);
    return *this;
  }
  // A member read by its own function (conversions, members kept elsewhere).
  Members& Custom(std::string_view key, ReadFn fn) {
    customs_.push_back(std::make_shared<ReadFn>(std::move(fn)));
    detail::MemberEntry e;
    e.key = key;
    e.tag = detail::KeyTag(key);
    e.read = &ReadCustom;
    const ReadFn* address = customs_.back().get();
    std::memcpy(e.member, &address, sizeof address);
    table_.Add(e);
    return *this;
  }

  static const Members& Get() {
    static const Members table = [] {
      Members m;
      Record<T>::Describe(m);
      return m;
    }();
    return table;
  }

  const detail::MemberTable& table() const { return table_; }

 private:
  template <typename M>
  static M T::*MemberOf(const detail::MemberEntry& e) {
    M T::*member;
    std::memcpy(&member, e.member, sizeof member);
    return member;
  }
  template <typename M>
  static bool ReadMember(Reader& r, Value v, void* record, const detail::MemberEntry& e) {
    return ::engine::json::Read(r, v, static_cast<T*>(record)->*MemberOf<M>(e));
  }
  template <typename M>
  static void* MemberAt(void* record, const detail::MemberEntry& e) {
    return &(static_cast<T*>(record)->*MemberOf<M>(e));
  }
  static bool ReadCustom(Reader& r, Value v, void* record, const detail::MemberEntry& e) {
    const ReadFn* fn;
    std::memcpy(&fn, e.member, sizeof fn);
    return (*fn)(r, v, *static_cast<T*>(record));
  }

  detail::MemberTable table_;
  std::vector<std::shared_ptr<ReadFn>> customs_;  // stable addresses for the entries
};

namespace detail {

inline bool TypeMember(Value obj, Value& type) {
  for (auto m : obj.Members()) {
    if (m.key == "$type") {
      type = m.value;
      return true;
    }
  }
  return false;
}

template <typename T>
bool ReadRecord(Reader& r, Value v, T& out) {
  if (v.IsNull()) return true;  // a null record keeps its defaults
  if (v.kind() != Value::Kind::Object) return r.Fail("expected an object");
  return ReadMembers(r, v, Record<T>::type, Members<T>::Get().table(), &out);
}

// Long lists of records are read in parts on threads of their own (the document is read-only
// while it is read). The number of parts for a list of `count` records: 1 reads it here.
size_t PartCount(size_t count);
// Reads records 0 .. count - 1 in `parts` parts. Each part takes the next few records in turn, so
// a part that runs faster reads more (threads differ: the calling one has the document in its
// caches). Part 0 runs on the calling thread, the others on threads of their own. read(part, index)
// is false at a faulty record: that part stops, and records after the first fault known are not
// started. Gives the first faulty record in list order (index = count when there is none) and the
// part that read it; an exception of a part is rethrown here.
struct PartFault {
  size_t part = 0;
  size_t index = 0;
};
PartFault ReadShared(size_t count, size_t parts, const std::function<bool(size_t part, size_t index)>& read);

// Finds the array of a list: the value itself or the "$values" of its wrapper.
inline bool ListArray(Reader& r, Value v, ElementName element, Value& array) {
  if (v.kind() == Value::Kind::Array) {
    array = v;
    return true;
  }
  if (v.kind() != Value::Kind::Object) return r.Fail("expected a list");
  bool hasValues = false;
  for (auto m : v.Members()) {
    if (m.key == "$type") {
      if (!r.types()) continue;
      if (m.value.kind() != Value::Kind::String) return r.In("$type") || r.Fail("expected a type name");
      if (!CheckListType(r, m.value.AsString(), element)) return false;
    } else if (m.key == "$values") {
      array = m.value;
      hasValues = true;
    }
  }
  if (!hasValues) return r.Fail("expected a list");
  if (array.kind() != Value::Kind::Array) return r.In("$values") || r.Fail("expected an array");
  return true;
}

template <typename Base>
bool ReadPolymorphic(Reader& r, Value v, std::shared_ptr<Base>& out) {
  if (v.IsNull()) {
    out.reset();
    return true;
  }
  if (v.kind() != Value::Kind::Object) return r.Fail("expected an object");
  if (!r.types()) return r.Fail("a typed member cannot be read without type names");
  Value type;
  if (!TypeMember(v, type)) return r.Fail("missing \"$type\"");
  if (type.kind() != Value::Kind::String) return r.In("$type") || r.Fail("expected a type name");
  std::string_view name = RecordTypeName(r, type.AsString());
  TypeRegistry::PolyRead read = name.empty() ? nullptr : r.types()->FindDerived(std::type_index(typeid(Base)), name);
  if (!read) {
    return r.Fail("type \"" + std::string(type.AsString()) + "\" is not accepted here");
  }
  return read(r, v, &out);
}

template <typename I>
bool ReadInteger(Reader& r, Value v, I& out) {
  switch (v.kind()) {
    case Value::Kind::Int: {
      int64_t x = v.AsInt();
      if constexpr (std::is_signed_v<I>) {
        if (x < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
            x > static_cast<int64_t>(std::numeric_limits<I>::max()))
          return r.Fail("number out of range");
      } else {
        if (x < 0 || static_cast<uint64_t>(x) > static_cast<uint64_t>(std::numeric_limits<I>::max()))
          return r.Fail("number out of range");
      }
      out = static_cast<I>(x);
      return true;
    }
    case Value::Kind::UInt: {
      uint64_t x = v.AsUInt();
      if (x > static_cast<uint64_t>(std::numeric_limits<I>::max())) return r.Fail("number out of range");
      out = static_cast<I>(x);
      return true;
    }
    case Value::Kind::Double: {
      double d = v.AsDouble();
      if (d != std::floor(d)) return r.Fail("expected a whole number");
      if (d < static_cast<double>(std::numeric_limits<I>::min()) ||
          d > static_cast<double>(std::numeric_limits<I>::max()))
        return r.Fail("number out of range");
      out = static_cast<I>(d);
      return true;
    }
    default: return r.Fail("expected a number");
  }
}

}  // namespace detail

template <typename T>
bool Read(Reader& r, Value v, T& out) {
  using D = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    if (v.kind() != Value::Kind::Bool) return r.Fail("expected true or false");
    out = v.AsBool();
    return true;
  } else if constexpr (std::is_enum_v<D>) {
    using U = std::underlying_type_t<D>;
    U raw{};
    if (!detail::ReadInteger(r, v, raw)) return false;
    out = static_cast<D>(raw);
    return true;
  } else if constexpr (std::is_integral_v<D>) {
    return detail::ReadInteger(r, v, out);
  } else if constexpr (std::is_floating_point_v<D>) {
    if (!v.IsNumber()) return r.Fail("expected a number");
    double d = v.AsDouble();
    if constexpr (std::is_same_v<D, float>) {
      constexpr double m = std::numeric_limits<float>::max();
      out = d > m ? std::numeric_limits<float>::infinity()
                  : (d < -m ? -std::numeric_limits<float>::infinity() : static_cast<float>(d));
    } else {
      out = static_cast<D>(d);
    }
    return true;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (v.kind() == Value::Kind::Null) {
      out.clear();
      return true;
    }
    if (v.kind() != Value::Kind::String) return r.Fail("expected a string");
    out.assign(v.AsString());
    return true;
  } else if constexpr (std::is_same_v<D, Text>) {
    if (v.kind() == Value::Kind::Null) {
      out = Text();
      return true;
    }
    if (v.kind() != Value::Kind::String) return r.Fail("expected a string");
    if (!r.texts()) return r.Fail("no buffer to keep texts in");
    out = r.texts()->Keep(v.AsString());
    return true;
  } else if constexpr (detail::IsVector<D>::value) {
    using E = typename D::value_type;
    if (v.IsNull()) return true;
    Value array;
    if (!detail::ListArray(r, v, detail::ElementNameOf<E>(), array)) return false;
    if constexpr (!detail::IsShared<E>::value && Described<E>) {
      const size_t n = array.Size();
      if (const size_t parts = detail::PartCount(n); parts > 1) {
        std::vector<Value> items;
        items.reserve(n);
        for (Value item : array.Elements()) items.push_back(item);
        const size_t base = out.size();
        out.resize(base + n);
        std::vector<Reader> readers(parts, r.Fresh());
        // Each part keeps its texts in a buffer of its own; the first part writes to the reader's.
        std::vector<TextBuffer> texts(r.texts() ? parts : 0);
        for (size_t p = 1; p < texts.size(); ++p) readers[p].SetTexts(&texts[p]);
        const detail::PartFault fault =
            detail::ReadShared(n, parts, [&](size_t p, size_t i) { return Read(readers[p], items[i], out[base + i]); });
        for (size_t p = 1; p < texts.size(); ++p) r.texts()->Adopt(std::move(texts[p]));
        // The first failing record in list order is the one reported, as when read in one go.
        if (fault.index < n) {
          r.Adopt(readers[fault.part]);
          return r.In(fault.index);
        }
        return true;
      }
    }
    out.reserve(out.size() + array.Size());
    size_t i = 0;
    for (Value item : array.Elements()) {
      if constexpr (detail::IsShared<E>::value) {
        E made;
        if (!Read(r, item, made)) return r.In(i);
        if (made) out.push_back(std::move(made));  // null members hold nothing to keep
      } else {
        out.emplace_back();
        if (!Read(r, item, out.back())) return r.In(i);
      }
      ++i;
    }
    return true;
  } else if constexpr (detail::IsStringMap<D>::value) {
    using E = typename D::mapped_type;
    if (v.IsNull()) return true;
    if (v.kind() != Value::Kind::Object) return r.Fail("expected an object");
    for (auto m : v.Members()) {
      if (m.key == "$type") {
        if (!r.types()) continue;
        if (m.value.kind() != Value::Kind::String) return r.In("$type") || r.Fail("expected a type name");
        if (!detail::CheckMapType(r, m.value.AsString(), detail::ElementNameOf<E>())) return false;
        continue;
      }
      E item{};
      if (!Read(r, m.value, item)) return r.In(m.key);
      out.insert_or_assign(std::string(m.key), std::move(item));
    }
    return true;
  } else if constexpr (detail::IsShared<D>::value) {
    return detail::ReadPolymorphic(r, v, out);
  } else if constexpr (Described<D>) {
    return detail::ReadRecord(r, v, out);
  } else {
    static_assert(sizeof(D) == 0, "no JSON reading for this type");
  }
}

enum class Status {
  Ok,       // read
  Null,     // the document is the JSON value null; nothing was read
  Refused,  // not read; the reason was logged
};

namespace detail {
// Parses with the calling thread's parser and hands the root to `read`. Logs refusals.
Status ReadRoot(std::string_view text, const Options& options, const std::function<bool(Reader&, Value)>& read);
// Logs the refusal of a document that could not be read at all.
Status Refuse(const Options& options, std::string_view reason);
}  // namespace detail

// Reads one whole document into `out`. `out` changes only when the result is Ok; members absent
// from the document keep the values `out` held.
template <typename T>
Status ReadDocument(std::string_view text, T& out, const Options& options = {}) {
  try {
    T work = out;
    Status s = detail::ReadRoot(text, options, [&work](Reader& r, Value root) { return Read(r, root, work); });
    if (s == Status::Ok) out = std::move(work);
    return s;
  } catch (const std::exception& e) {
    // Only allocation failures can get here (documents larger than the memory at hand).
    return detail::Refuse(options, e.what());
  }
}

}  // namespace engine::json
