#pragma once
// The dealer's stock and binder as read, and the lookup indexes built from them. Filled once per
// run; the indexes point into the documents the store keeps.
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/StockData.h"
#include "platform/core/ShortText.h"

namespace Client {

using engine::SameText;

// Keys are short (ids, names): hashed a word at a time, inline.
inline size_t HashText(std::string_view key) {
  const size_t n = key.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  uint64_t w;
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 < n; i += 8) {
      std::memcpy(&w, key.data() + i, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    // The last word, overlapping the previous one when the length is not a multiple of eight.
    std::memcpy(&w, key.data() + n - 8, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, key.data(), 4);
    std::memcpy(&tail, key.data() + n - 4, 4);
    w = (static_cast<uint64_t>(tail) << 32) | head;
  } else {
    w = 0;
    for (size_t k = 0; k < n; ++k) w |= static_cast<uint64_t>(static_cast<unsigned char>(key[k])) << (8 * k);
  }
  // Every input bit reaches the low bits the table uses: a product's low bits depend only on the
  // low bits of what was multiplied.
  h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
  h *= 0xff51afd7ed558ccdull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// A map that keeps its keys in the order they were first added. Keys are found through an
// open-addressing table of positions, so adding a key allocates nothing but its own copy. With
// std::string_view keys the index keeps views, and the texts must outlive it.
template <typename V, typename K = std::string>
class OrderedIndex {
 public:
  // False (and no change) when the key is already present.
  bool Add(std::string_view key, V value) {
    const size_t hash = HashText(key);
    size_t slot = Lookup(key, hash);
    if (slots_[slot]) return false;
    Insert(slot, key, hash);
    values_.push_back(std::move(value));
    return true;
  }
  // The value under the key, added when missing.
  V& At(std::string_view key) {
    const size_t hash = HashText(key);
    size_t slot = Lookup(key, hash);
    if (slots_[slot]) return values_[slots_[slot] - 1];
    Insert(slot, key, hash);
    return values_.emplace_back();
  }
  const V* Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const size_t at = Lookup(key, HashText(key));
    return slots_[at] ? &values_[slots_[at] - 1] : nullptr;
  }
  void Reserve(size_t n) {
    keys_.reserve(n);
    hashes_.reserve(n);
    values_.reserve(n);
    if (slots_.size() < 2 * n) Rehash(2 * n);
  }
  const std::vector<K>& Keys() const { return keys_; }
  const std::vector<V>& Values() const { return values_; }
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  void Clear() {
    keys_.clear();
    hashes_.clear();
    values_.clear();
    slots_.clear();
  }

 private:
  // The slot holding the key, or the empty slot where it belongs. Grows the table first when
  // needed, so there is always an empty slot.
  size_t Lookup(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t s = slots_[at];
      if (!s || (hashes_[s - 1] == hash && SameText(keys_[s - 1], key))) return at;
    }
  }
  size_t Lookup(std::string_view key, size_t hash) {
    if (2 * (keys_.size() + 1) > slots_.size()) Rehash(2 * (keys_.size() + 1));
    return std::as_const(*this).Lookup(key, hash);
  }
  void Insert(size_t slot, std::string_view key, size_t hash) {
    keys_.emplace_back(key);
    hashes_.push_back(hash);
    slots_[slot] = static_cast<uint32_t>(keys_.size());
  }
  void Rehash(size_t atLeast) {
    size_t size = 16;
    while (size < atLeast) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < hashes_.size(); ++i) {
      size_t at = hashes_[i] & (size - 1);
      while (slots_[at]) at = (at + 1) & (size - 1);
      slots_[at] = static_cast<uint32_t>(i + 1);
    }
  }

  std::vector<K> keys_;
  std::vector<size_t> hashes_;
  std::vector<V> values_;
  std::vector<uint32_t> slots_;  // position + 1; 0 is empty
};

class CarStore {
 public:
  using CarData = Models::Data::CarData;
  using CarGroupData = Models::Data::CarGroupData;
  using Car360 = Models::Data::Car360;

  enum class StockRead {
    Indexed,  // read and every index built
    Null,     // the document is null: logged, indexes unchanged
    Failed,   // not JSON, or an index repeats a key: logged, the indexes built before remain
  };

  // Reads the binder and logs its sizes. False (logged) when it cannot be read.
  bool ReadBinder(std::string_view text);
  // Reads the stock document and builds the indexes in order: groups, structuredAllCars,
  // assetGroups, brands, allCars.
  StockRead ReadStock(std::string_view text);

  const CarGroupData* GetGroup(std::string_view assetName) const;
  const CarData* GetCarData(std::string_view tipcarsId) const;
  // Bundle id of the car's 3D model through its group name in the binder.
  std::optional<std::string> GetAssetID(std::string_view tipcarsID) const;
  const std::vector<std::string>& GetAllBrands() const { return brands.Keys(); }
  const std::vector<const CarData*>* GetBrand(std::string_view key) const { return brands.Find(key); }
  const std::vector<const CarGroupData*>* GetSctructuredBrand(std::string_view brand) const {
    return structuredAllCars.Find(brand);
  }
  // The cars of the group with that fullName.
  const std::vector<CarData>* GetTypeCars(std::string_view type) const;
  const std::vector<std::string>& GetAllGroups() const { return groups.Keys(); }
  const std::vector<const CarGroupData*>& GetAllGroupsData() const { return groups.Values(); }
  const std::vector<std::vector<const CarData*>>& GetAllBrandsData() const { return brands.Values(); }
  // True with the panorama when the binder has one for the car; false and an empty record otherwise.
  bool TryGet360(std::string_view carID, Car360& data360) const;

  const Models::Data::ShowroomCarData* Stock() const { return hasStock_ ? &stock_ : nullptr; }
  const Models::Data::CarBinder* Binder() const { return hasBinder_ ? &binder_ : nullptr; }

  // Indexes; empty until a stock document has been read.
  OrderedIndex<const CarGroupData*> groups;
  OrderedIndex<std::vector<const CarGroupData*>> structuredAllCars;
  OrderedIndex<const CarGroupData*> assetGroups;
  OrderedIndex<std::vector<const CarData*>> brands;
  // Keyed by views of the cars' ids, which live as long as the stock the store keeps.
  OrderedIndex<const CarData*, std::string_view> allCars;

 private:
  void ClearIndexes();
  bool BuildIndexes();

  Models::Data::ShowroomCarData stock_;
  Models::Data::CarBinder binder_;
  // The binder's bundle ids by group fullName (views of binder_'s keys and values).
  OrderedIndex<const std::string*, std::string_view> bundles_;
  bool hasStock_ = false;
  bool hasBinder_ = false;
};

}  // namespace Client
