/*
 * Parses JSON with simdjson and fills C++ records from it. ReadRoot parses the text with the
 * calling thread's parser and hands the root to a callback as a Value; ReadMembers then walks an
 * object, finds each key in a MemberTable and writes the matching field. A failure returns false
 * up the call chain while each level adds its place to the Reader's path, and ReadRoot logs the
 * result. ReadShared spreads long lists over threads. Document is the separate route for browsing
 * a text freely, with a parser of its own. Values are views into a parser's memory and must not
 * outlive it or its next parse.
 */
#include "platform/json/Json.h"

#include <simdjson.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/ShortText.h"

namespace engine::json {

namespace {
using simdjson::dom::element;
using simdjson::dom::element_type;
// Value and its iterators keep these simdjson objects as raw bytes and copy them with memcpy. That
// needs trivially copyable types of a known size, so a simdjson with another layout stops the
// build here.
static_assert(sizeof(element) == 16 && std::is_trivially_copyable_v<element>);
static_assert(sizeof(simdjson::dom::array::iterator) == 16 &&
              std::is_trivially_copyable_v<simdjson::dom::array::iterator>);
static_assert(sizeof(simdjson::dom::object::iterator) == 16 &&
              std::is_trivially_copyable_v<simdjson::dom::object::iterator>);

std::mutex moduleMutex;
// Hands out a reference to shared text, so hold moduleMutex for as long as it is used.
std::string& ModuleSetting() {
  static std::string module(kDefaultTypeModule);
  return module;
}

// The parser of the calling thread: its buffers are reused from document to document and grow to
// the largest one read, until ReleaseParserMemory.
struct ThreadParser {
  simdjson::dom::parser parser;
  bool busy = false;  // a read on this thread is in progress (a reader that reads again inside)
};
// One parser per thread, so reads on different threads need no lock.
ThreadParser& CurrentParser() {
  thread_local ThreadParser current;
  return current;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Removes blanks inside the text too, so "Name, Module" and "Name,Module" compare equal. Anything
// compared with the result has to be compacted the same way.
std::string WithoutBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

// Advances s past the prefix, or leaves it untouched when the prefix is not there.
bool Consume(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The runtime library's assembly names under which the base types are written.
bool ConsumeRuntimeAssembly(std::string_view& s) {
  // Only a prefix is matched; the callers check what follows it.
  for (std::string_view a : {"System.Private.CoreLib", "mscorlib", "netstandard"}) {
    if (Consume(s, a)) return true;
  }
  return false;
}

// "Name, Module" of a collection's element, with the blanks already removed.
bool ConsumeElement(const Reader& r, std::string_view& s, detail::ElementName e) {
  if (e.name.empty()) return false;
  // A failure further on can leave s partly consumed, so a caller that tries another form has to
  // start from a fresh view.
  if (!Consume(s, e.name) || !Consume(s, ",")) return false;
  if (e.primitive) return ConsumeRuntimeAssembly(s);
  // Needs a reader with a type registry; the pointer is not tested here.
  if (!r.types()->Accepts(e.name)) return false;
  return Consume(s, WithoutBlanks(r.module()));
}

bool ConsumeOptionalRuntimeAssembly(std::string_view& s) {
  if (s.empty()) return true;
  return Consume(s, ",") && ConsumeRuntimeAssembly(s);
}

bool NotAccepted(Reader& r, std::string_view typeValue) {
  // In and Fail both return false, so the || runs both: the first adds "$type" to the path, the
  // second records the reason.
  return r.In("$type") || r.Fail("type \"" + std::string(typeValue) + "\" is not accepted here");
}
}  // namespace

void ReleaseParserMemory() {
  ThreadParser& shared = CurrentParser();
  // During a read the values in use still point into the parser, so it is left alone then.
  if (!shared.busy) shared.parser = simdjson::dom::parser{};
}

std::string TypeModule() {
  std::lock_guard lock(moduleMutex);
  // Returns a copy, made while the lock is held, so no caller keeps a reference that SetTypeModule
  // could change.
  return ModuleSetting();
}

void SetTypeModule(std::string module) {
  std::lock_guard lock(moduleMutex);
  ModuleSetting() = module.empty() ? std::string(kDefaultTypeModule) : std::move(module);
}

// ---- values -------------------------------------------------------------------------------

struct Access {
  // Copies the stored bytes back into an element. The Value must have come from Wrap, which is why
  // the accessors look at kind_ first.
  static element Get(const Value& v) {
    element e;
    std::memcpy(static_cast<void*>(&e), v.raw_, sizeof e);
    return e;
  }
  static Value Wrap(const element& e) {
    Value v;
    std::memcpy(v.raw_, static_cast<const void*>(&e), sizeof e);
    // The kind is stored beside the bytes, so later checks need not read the parsed document.
    v.kind_ = KindOf(e);
    return v;
  }
  static Value::Kind KindOf(const element& e) {
    switch (e.type()) {
      case element_type::ARRAY: return Value::Kind::Array;
      case element_type::OBJECT: return Value::Kind::Object;
      case element_type::INT64: return Value::Kind::Int;
      case element_type::UINT64: return Value::Kind::UInt;
      case element_type::DOUBLE: return Value::Kind::Double;
      case element_type::STRING: return Value::Kind::String;
      case element_type::BOOL: return Value::Kind::Bool;
      case element_type::NULL_VALUE: return Value::Kind::Null;
    }
    return Value::Kind::Null;
  }
  template <typename It, typename Raw>
  static It GetIt(const Raw& raw) {
    It it;
    std::memcpy(static_cast<void*>(&it), raw, sizeof it);
    return it;
  }
  template <typename It>
  static void SetIt(unsigned char* raw, const It& it) {
    std::memcpy(raw, static_cast<const void*>(&it), sizeof it);
  }
  using AIt = simdjson::dom::array::iterator;
  using OIt = simdjson::dom::object::iterator;
  static AIt Arr(const Value::ElementIterator& i) { return GetIt<AIt>(i.raw_); }
  static OIt Obj(const Value::MemberIterator& i) { return GetIt<OIt>(i.raw_); }
  static void Set(Value::ElementIterator& i, const AIt& it) { SetIt(i.raw_, it); }
  static void Set(Value::MemberIterator& i, const OIt& it) { SetIt(i.raw_, it); }
};

bool Value::AsBool() const {
  // value_unsafe() makes no check of its own, so the kind has to be tested before it; a value of
  // another kind reads as false.
  if (kind_ != Kind::Bool) return false;
  return Access::Get(*this).get_bool().value_unsafe();
}

int64_t Value::AsInt() const {
  if (kind_ != Kind::Int) return 0;
  return Access::Get(*this).get_int64().value_unsafe();
}

uint64_t Value::AsUInt() const {
  // The kind has to match exactly. simdjson reports an integer that fits int64_t as INT64, so 5
  // has kind Int and gives 0 here; only larger ones, such as 2 to the power 63, have kind UInt.
  if (kind_ != Kind::UInt) return 0;
  return Access::Get(*this).get_uint64().value_unsafe();
}

double Value::AsDouble() const {
  switch (kind_) {
    // Integers beyond 2 to the power 53 may be rounded by the conversion.
    case Kind::Int: return static_cast<double>(Access::Get(*this).get_int64().value_unsafe());
    case Kind::UInt: return static_cast<double>(Access::Get(*this).get_uint64().value_unsafe());
    case Kind::Double: return Access::Get(*this).get_double().value_unsafe();
    default: return 0;
  }
}

std::string_view Value::AsString() const {
  if (kind_ != Kind::String) return {};
  // The view points into the parser's string storage, not into the JSON text; copy it to keep it
  // beyond the next parse.
  return Access::Get(*this).get_string().value_unsafe();
}

std::string Value::ToJson() const {
  // Answered without Get, so a null needs no element behind it.
  if (kind_ == Kind::Null) return "null";
  return simdjson::minify(Access::Get(*this));
}

size_t Value::Size() const {
  // simdjson stores the count in 24 bits and reports 16777215 for anything larger, so count by
  // iterating if lists can be that long.
  if (kind_ == Kind::Array) return Access::Get(*this).get_array().value_unsafe().size();
  if (kind_ == Kind::Object) return Access::Get(*this).get_object().value_unsafe().size();
  return 0;
}

bool Value::Find(std::string_view key, Value& out) const {
  if (kind_ != Kind::Object) return false;
  element found;
  // get() returns an error code, so true means the key is missing, and out then keeps its old
  // value. at_key scans the members in order, so a duplicate key gives the first one.
  if (Access::Get(*this).get_object().value_unsafe().at_key(key).get(found)) return false;
  out = Access::Wrap(found);
  return true;
}

Value Value::ElementIterator::operator*() const { return Access::Wrap(*Access::Arr(*this)); }
Value::ElementIterator& Value::ElementIterator::operator++() {
  // The iterator exists only as bytes, so it is copied out, advanced and copied back.
  auto it = Access::Arr(*this);
  ++it;
  Access::Set(*this, it);
  return *this;
}

Value::Member Value::MemberIterator::operator*() const {
  auto it = Access::Obj(*this);
  return {it.key(), Access::Wrap(it.value())};
}
Value::MemberIterator& Value::MemberIterator::operator++() {
  auto it = Access::Obj(*this);
  ++it;
  Access::Set(*this, it);
  return *this;
}

Value::Range<Value::ElementIterator> Value::Elements() const {
  // For a value that is not an array the range stays as constructed, with no simdjson iterator put
  // in.
  Range<ElementIterator> range;
  if (kind_ == Kind::Array) {
    simdjson::dom::array a = Access::Get(*this).get_array().value_unsafe();
    Access::Set(range.b, a.begin());
    Access::Set(range.e, a.end());
  }
  return range;
}

Value::Range<Value::MemberIterator> Value::Members() const {
  Range<MemberIterator> range;
  if (kind_ == Kind::Object) {
    simdjson::dom::object o = Access::Get(*this).get_object().value_unsafe();
    Access::Set(range.b, o.begin());
    Access::Set(range.e, o.end());
  }
  return range;
}

// ---- documents ----------------------------------------------------------------------------

namespace {
std::string_view WithoutBom(std::string_view text) {
  // The casts matter where char is signed: the byte 0xEF would then be negative and never equal
  // the constant.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  return text;
}
}  // namespace

// root points into the parser's own document, so the two stay together. Since Impl lives on the
// heap, moving a Document moves only the pointer and its Values stay valid. A moved-from Document
// has no Impl and can only be assigned to or destroyed.
struct Document::Impl {
  simdjson::dom::parser parser;
  element root;
  bool parsed = false;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

bool Document::Parse(std::string_view text, std::string* error) {
  text = WithoutBom(text);
  // Cleared first, so a failed parse leaves the document unparsed instead of showing the previous
  // root. A new parse also ends the life of Values taken from the old one.
  impl_->parsed = false;
  // The last argument lets simdjson copy the text into a padded buffer when needed, so callers
  // need not provide padding. The text may be freed afterwards.
  auto err = impl_->parser.parse(text.data(), text.size(), true).get(impl_->root);
  if (err) {
    if (error) *error = simdjson::error_message(err);
    return false;
  }
  impl_->parsed = true;
  return true;
}

Value Document::Root() const {
  if (!impl_->parsed) {
    // An unparsed document reads as null.
    static Document nullDoc = [] {
      Document d;
      d.Parse("null");
      return d;
    }();
    // Goes one level deep at most, because nullDoc has been parsed.
    return nullDoc.Root();
  }
  return Access::Wrap(impl_->root);
}

// ---- reader -------------------------------------------------------------------------------

Reader::Reader(const Options& options)
    : types_(options.types),
      ignoreCase_(options.ignoreCase),
      module_(options.module.empty() ? TypeModule() : options.module),
      texts_(options.texts) {}

bool Reader::Fail(std::string reason) {
  // The first reason is kept, since later failures are usually consequences of it.
  if (!failed_) {
    failed_ = true;
    reason_ = std::move(reason);
  }
  return false;
}

// Adds one step to the path of a failure. Steps arrive from the innermost outwards as the calls
// return, and the result is false so that a caller can return it directly.
bool Reader::In(std::string_view member) {
  std::string segment(1, '.');
  segment.append(member);
  path_.push_back(std::move(segment));
  return false;
}

bool Reader::In(size_t index) {
  std::string segment(1, '[');
  segment.append(std::to_string(index)).push_back(']');
  path_.push_back(std::move(segment));
  return false;
}

std::string Reader::Reason() const {
  std::string where;
  // Reversed to read from the root: the steps ".x", "[2]", ".items" give "items[2].x" once the
  // leading dot is dropped.
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) where += *it;
  if (!where.empty() && where.front() == '.') where.erase(0, 1);
  if (where.empty()) return reason_;
  return where + ": " + reason_;
}

bool TypeRegistry::Accepts(std::string_view recordName) const {
  for (auto n : names_) {
    if (n == recordName) return true;
  }
  return false;
}

TypeRegistry::PolyRead TypeRegistry::FindDerived(std::type_index base, std::string_view recordName) const {
  for (const auto& d : derived_) {
    // Both must match, so a name registered under another base is not found; nullptr means no such
    // type.
    if (d.base == base && d.name == recordName) return d.read;
  }
  return nullptr;
}

namespace detail {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds ASCII letters only and ignores the locale; other bytes have to be identical.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Returns the name part of "Name, Module", as a view into typeValue, or an empty view if it is
// refused. The split is at the first comma, so anything after the module, as in "Item, Core,
// Version=1", becomes part of the module and fails the comparison.
std::string_view RecordTypeName(const Reader& r, std::string_view typeValue) {
  size_t comma = typeValue.find(',');
  if (comma == std::string_view::npos) return {};
  std::string_view name = Trim(typeValue.substr(0, comma));
  std::string_view module = Trim(typeValue.substr(comma + 1));
  if (module != Trim(r.module()) || !r.types() || !r.types()->Accepts(name)) return {};
  return name;
}

bool CheckRecordType(Reader& r, std::string_view typeValue, std::string_view recordName) {
  // A refused type comes back as an empty name and so differs from any real record name.
  if (RecordTypeName(r, typeValue) != recordName) return NotAccepted(r, typeValue);
  return true;
}

// Accepts two spellings of a list type, each tried on a fresh view because a failed try may have
// consumed part of its own. The views point into compact, which has to outlive them.
bool CheckListType(Reader& r, std::string_view typeValue, ElementName element) {
  const std::string compact = WithoutBlanks(typeValue);
  // "Name[], Module"
  {
    std::string_view s = compact;
    if (!element.name.empty() && Consume(s, element.name) && Consume(s, "[],")) {
      bool ok = element.primitive ? ConsumeRuntimeAssembly(s)
                                  : (r.types()->Accepts(element.name) && Consume(s, WithoutBlanks(r.module())));
      // Text left over means that only a prefix matched, which is not enough.
      if (ok && s.empty()) return true;
    }
  }
  // "System.Collections.Generic.List`1[[Name, Module]], mscorlib"
  {
    std::string_view s = compact;
    if (Consume(s, "System.Collections.Generic.List`1[[") && ConsumeElement(r, s, element) && Consume(s, "]]") &&
        ConsumeOptionalRuntimeAssembly(s) && s.empty())
      return true;
  }
  return NotAccepted(r, typeValue);
}

bool CheckMapType(Reader& r, std::string_view typeValue, ElementName element) {
  const std::string compact = WithoutBlanks(typeValue);
  std::string_view s = compact;
  // The key type has to be System.String; only the element type varies. The && chain consumes from
  // left to right, so the order of the calls is the grammar.
  if (Consume(s, "System.Collections.Generic.Dictionary`2[[System.String,") && ConsumeRuntimeAssembly(s) &&
      Consume(s, "],[") && ConsumeElement(r, s, element) && Consume(s, "]]") && ConsumeOptionalRuntimeAssembly(s) &&
      s.empty())
    return true;
  return NotAccepted(r, typeValue);
}

namespace {
// Keeps the top bits of the product: a shift of 60 leaves 4 bits, a slot from 0 to 15.
inline size_t Slot(uint64_t tag, unsigned shift) { return static_cast<size_t>((tag * 0x9E3779B97F4A7C15ull) >> shift); }
}  // namespace

MemberTable::MemberTable() : order_(new std::atomic<uint16_t>[kOrderPositions]) {
  // Each position starts at 0, for nothing remembered; an entry is stored as its index plus one.
  for (size_t i = 0; i < kOrderPositions; ++i) order_[i].store(0, std::memory_order_relaxed);
}

const MemberEntry* MemberTable::FindAt(size_t position, std::string_view key, bool ignoreCase) const {
  // Positions past the end of order_ have no memory and use the plain lookup.
  if (position >= kOrderPositions) return Find(key, ignoreCase);
  if (const MemberEntry* e = Guess(position); e && SameText(e->key, key)) return e;
  const MemberEntry* found = Find(key, ignoreCase);
  // Only exact matches are remembered: a guess is taken only when its name is the key itself,
  // which is the entry Find gives for that key.
  if (found && SameText(found->key, key)) {
    // This const method may run on several threads at once. Relaxed order is enough, because a
    // remembered number is only a hint and its key is compared before use.
    order_[position].store(static_cast<uint16_t>(found - entries_.data() + 1), std::memory_order_relaxed);
  }
  return found;
}

void MemberTable::Add(MemberEntry e) {
  entries_.push_back(e);
  // Rebuild the index with at least four slots per entry, so probes are short.
  size_t size = 8;
  unsigned bits = 3;
  // Two entries fit in 8 slots; three need 12 and so get 16, with 4 bits and a shift of 60. The
  // size stays a power of two, so that size - 1 works as a mask and the shifted product covers
  // exactly the slots.
  while (size < entries_.size() * 4) {
    size *= 2;
    ++bits;
  }
  shift_ = 64 - bits;
  slots_.assign(size, 0);
  // Size and shift may have changed, so the old slots mean nothing and every entry is placed
  // again.
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t at = Slot(entries_[i].tag, shift_);
    while (slots_[at]) at = (at + 1) & (size - 1);
    // Stores the index plus one, as 0 marks a free slot; 16 bits limit a table to 65535 entries.
    slots_[at] = static_cast<uint16_t>(i + 1);
  }
}

const MemberEntry* MemberTable::Find(std::string_view key, bool ignoreCase) const {
  if (!slots_.empty()) {
    const uint64_t tag = KeyTag(key);
    const size_t mask = slots_.size() - 1;
    // Ends at the first free slot. There is one to reach, since at most a quarter of the slots are
    // taken.
    for (size_t at = Slot(tag, shift_); slots_[at]; at = (at + 1) & mask) {
      const MemberEntry& e = entries_[slots_[at] - 1];
      // Equal tags mean equal lengths and equal first seven bytes.
      if (e.tag == tag && (key.size() <= 7 || SameText(e.key, key))) return &e;
    }
  }
  // Comes after the exact search, so an exact name wins over one that differs only in case. Among
  // several such names the first added is taken.
  if (ignoreCase) {
    for (const auto& e : entries_) {
      if (EqualsIgnoreCase(e.key, key)) return &e;
    }
  }
  return nullptr;
}

// Fills a record from an object in document order. Members without an entry are skipped, members
// that are absent leave their fields alone, and a plain field named twice ends with the later
// value. The caller must have checked that v is an object.
bool ReadMembers(Reader& r, Value v, std::string_view recordType, const MemberTable& table, void* record) {
  const simdjson::dom::object object = Access::Get(v).get_object().value_unsafe();
  size_t position = 0;
  for (auto it = object.begin(), end = object.end(); it != end; ++it, ++position) {
    const std::string_view key = it.key();
    const element value = it.value();
    if (key.size() == 5 && key == "$type") {
      // Without a type registry the type name is ignored altogether, even if it is not a string.
      if (!r.types()) continue;
      if (value.type() != element_type::STRING) return r.In("$type") || r.Fail("expected a type name");
      if (!CheckRecordType(r, value.get_string().value_unsafe(), recordType)) return false;
      continue;
    }
    // Records of one list tend to have their members in the same order, so the entry remembered
    // for this position is tried first. The comparison is needed because the guess goes by
    // position alone.
    const MemberEntry* entry = table.Guess(position);
    if (!entry || !SameText(entry->key, key)) entry = table.FindAt(position, key, r.ignoreCase());
    if (!entry) continue;
    const element_type type = value.type();
    // Strings and booleans for plain fields are written right here, without the call through read.
    // Other combinations, such as a string meant for a bool, fall through to read, which decides
    // about them.
    if (entry->plain != Plain::Other && (type == element_type::STRING || type == element_type::BOOL)) {
      // A negative offset means that the field has no fixed place in the record and at() has to
      // locate it.
      void* field = entry->offset >= 0 ? static_cast<char*>(record) + entry->offset : entry->at(record, *entry);
      if (type == element_type::STRING) {
        if (entry->plain == Plain::Text && r.texts()) {
          *static_cast<Text*>(field) = r.texts()->Keep(value.get_string().value_unsafe());
          continue;
        }
        if (entry->plain == Plain::String) {
          // assign reuses the string's capacity and makes a copy that no longer depends on the
          // parser.
          static_cast<std::string*>(field)->assign(value.get_string().value_unsafe());
          continue;
        }
      } else if (entry->plain == Plain::Bool) {
        *static_cast<bool*>(field) = value.get_bool().value_unsafe();
        continue;
      }
    }
    // read has already recorded the reason; only this member's name is added to the path.
    if (!entry->read(r, Access::Wrap(value), record, *entry)) return r.In(key);
  }
  return true;
}

namespace {
// Set on the threads that read a part, so lists inside a part are read in one go.
thread_local bool readingPart = false;
constexpr size_t kPartRecords = 128;  // records per part at least
constexpr size_t kMaxParts = 8;
}  // namespace

// The processors this process may run on.
size_t UsableCores() {
#ifdef __linux__
  cpu_set_t set;
  // Counts the processors in the affinity mask, which can be fewer than the machine has.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound.
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

size_t PartCount(size_t count) {
  // Below 256 records a second part would have fewer than 128, so the list is read in one go.
  // Above that, 1000 records on 16 cores give min(16, 8, 7), which is 7 parts.
  if (readingPart || count < 2 * kPartRecords) return 1;
  // The calling thread reads a part itself and waits for the others, so every processor it may
  // use reads one (a one-processor machine reads in one go).
  static const size_t cores = UsableCores();
  return std::max<size_t>(1, std::min({cores, kMaxParts, count / kPartRecords}));
}

namespace {
// Runs part(0) .. part(parts - 1), one on the calling thread and the others on threads of their
// own, and returns when all have; an exception of a part is rethrown here.
void RunParts(size_t parts, const std::function<void(size_t)>& part) {
  // One slot per part, so the threads write without a lock. parts must be at least 1, as part 0
  // runs here and parts - 1 is reserved below.
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](size_t p) {
    // Restored afterwards because the calling thread goes on with other work once its part is
    // done.
    const bool was = readingPart;
    readingPart = true;
    try {
      part(p);
    } catch (...) {
      // An exception that leaves a thread's function ends the process, so it is carried back to
      // the caller.
      errors[p] = std::current_exception();
    }
    readingPart = was;
  };
  std::vector<std::thread> threads;
  // Reserved up front so the vector does not have to grow while threads are already running.
  threads.reserve(parts - 1);
  try {
    for (size_t p = 1; p < parts; ++p) threads.emplace_back(run, p);
  } catch (const std::system_error&) {
    // No thread to be had: the parts not started run here.
    for (size_t p = threads.size() + 1; p < parts; ++p) run(p);
  }
  run(0);
  // The threads use errors and part by reference, so they are joined before anything is read or
  // rethrown.
  for (auto& t : threads) t.join();
  for (auto& e : errors) {
    // The lowest-numbered part with an exception wins; the others are dropped.
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace

// Reads records 0 to count - 1 in blocks that the parts take from a shared counter, so a slow
// block does not hold up the rest. Returns the lowest failing index and the part that met it, or
// index count if none failed. Records beyond the fault may already have been read by other parts.
PartFault ReadShared(size_t count, size_t parts, const std::function<bool(size_t, size_t)>& read) {
  constexpr size_t kTake = 16;  // records taken at a time
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstFault{count};
  std::vector<size_t> faultOf(parts, count);
  RunParts(parts, [&](size_t p) {
    for (;;) {
      const size_t begin = next.fetch_add(kTake, std::memory_order_relaxed);
      // Blocks are handed out in rising order, so a part can stop once its block starts after a
      // known fault. Blocks before the fault are still finished, which is why the lowest fault is
      // found: after one at 40, a fault at 20 still counts.
      if (begin >= count || begin > firstFault.load(std::memory_order_relaxed)) return;
      for (size_t i = begin, end = std::min(count, begin + kTake); i < end; ++i) {
        if (read(p, i)) continue;
        // Each part writes only its own slot, and the join in RunParts makes it visible to the
        // code below.
        faultOf[p] = i;
        size_t known = firstFault.load(std::memory_order_relaxed);
        // Lowers firstFault to i unless another part has already gone lower; a failed exchange
        // reloads known, and the loop tests again.
        while (i < known && !firstFault.compare_exchange_weak(known, i, std::memory_order_relaxed)) {
        }
        return;
      }
    }
  });
  PartFault fault{0, count};
  for (size_t p = 0; p < parts; ++p) {
    if (faultOf[p] < fault.index) fault = {p, faultOf[p]};
  }
  return fault;
}

Status Refuse(const Options& options, std::string_view reason) {
  Log::Errorf("[JSON] {} refused: {}", options.document, reason);
  return Status::Refused;
}

// Parses the text and runs read on its root, returning Ok, Null or Refused. The Values passed to
// read are valid only until it returns, because the parser is reused or destroyed afterwards.
Status ReadRoot(std::string_view text, const Options& options, const std::function<bool(Reader&, Value)>& read) {
  text = WithoutBom(text);
  ThreadParser& shared = CurrentParser();
  std::unique_ptr<simdjson::dom::parser> own;
  simdjson::dom::parser* parser = &shared.parser;
  // A read started inside another on this thread gets its own parser; parsing with the shared one
  // would overwrite the values that the outer read still uses.
  if (shared.busy) {
    own = std::make_unique<simdjson::dom::parser>();
    parser = own.get();
  }
  // Puts the old flag back on every way out, exceptions included. After a nested read that is
  // true, so the outer read stays protected.
  struct Busy {
    bool* flag;
    bool was;
    ~Busy() { *flag = was; }
  } busy{&shared.busy, shared.busy};
  shared.busy = true;

  element root;
  if (auto err = parser->parse(text.data(), text.size(), true).get(root)) {
    return Refuse(options, simdjson::error_message(err));
  }
  // A null document is neither an error nor a record, so read is not called.
  if (root.is_null()) return Status::Null;
  Reader r(options);
  // By now the outer levels have added their steps, so Reason() gives the complete path.
  if (!read(r, Access::Wrap(root))) return Refuse(options, r.Reason());
  return Status::Ok;
}

}  // namespace detail

}  // namespace engine::json
