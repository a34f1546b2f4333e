/*
 * Looks up, stores and prints the named members of a FieldValue tree. A record is a plain vector
 * searched from the front, which keeps declaration order at the cost of a linear search.
 */
#include "platform/core/Fields.h"

#include <fmt/format.h>

namespace engine {

const FieldValue* FieldValue::Find(std::string_view key) const {
  // The returned pointer goes into the vector, so it holds only until the record next grows.
  for (const auto& [k, v] : record)
    if (k == key) return &v;
  return nullptr;
}

void FieldValue::Set(std::string key, FieldValue value) {
  kind = Kind::Record;
  for (auto& [k, v] : record) {
    // A known name is overwritten in place and keeps its position, so names stay unique.
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  record.emplace_back(std::move(key), std::move(value));
}

std::string FieldValue::Dump() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return boolean ? "true" : "false";
    case Kind::Number: return fmt::format("{}", number);
    case Kind::String: return "\"" + text + "\"";
    case Kind::List: {
      std::string out = "[";
      for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i].Dump();
      return out + "]";
    }
    case Kind::Record: {
      std::string out = "{";
      for (size_t i = 0; i < record.size(); ++i)
        out += (i ? ", " : "") + record[i].first + ": " + record[i].second.Dump();
      return out + "}";
    }
    case Kind::ObjectRef: {
      Object* o = object.get();
      return o ? "<" + o->name + ">" : "<none>";
    }
    case Kind::AssetRef: return asset ? "<asset " + asset->name + ">" : "<no asset>";
  }
  return "";
}

}  // namespace engine
