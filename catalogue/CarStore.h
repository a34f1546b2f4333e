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

namespace Client {

// A map that keeps its keys in the order they were first added. Keys are found through an
// open-addressing table of positions, so adding a key allocates nothing but its own copy.
template <typename V>
class OrderedIndex {
 public:
  // False (and no change) when the key is already present.
  bool Add(std::string_view key, V value) {
    const size_t hash = Hash(key);
    size_t slot = Lookup(key, hash);
    if (slots_[slot]) return false;
    Insert(slot, key, hash);
    values_.push_back(std::move(value));
    return true;
  }
  // The value under the key, added when missing.
  V& At(std::string_view key) {
    const size_t hash = Hash(key);
    size_t slot = Lookup(key, hash);
    if (slots_[slot]) return values_[slots_[slot] - 1];
    Insert(slot, key, hash);
    return values_.emplace_back();
  }
  const V* Find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const size_t at = Lookup(key, Hash(key));
    return slots_[at] ? &values_[slots_[at] - 1] : nullptr;
  }
  void Reserve(size_t n) {
    keys_.reserve(n);
    hashes_.reserve(n);
    values_.reserve(n);
    if (slots_.size() < 2 * n) Rehash(2 * n);
  }
  const std::vector<std::string>& Keys() const { return keys_; }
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
  // Keys are short (ids, names): hashed a word at a time, inline.
  static size_t Hash(std::string_view key) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, key.data() + i, 8);
      h = (h ^ w) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (size_t k = 0; i + k < key.size(); ++k)
      tail |= static_cast<uint64_t>(static_cast<unsigned char>(key[i + k])) << (8 * k);
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The slot holding the key, or the empty slot where it belongs. Grows the table first when
  // needed, so there is always an empty slot.
  size_t Lookup(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t s = slots_[at];
      if (!s || (hashes_[s - 1] == hash && keys_[s - 1] == key)) return at;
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

  std::vector<std::string> keys_;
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
  OrderedIndex<const CarData*> allCars;

 private:
  void ClearIndexes();
  bool BuildIndexes();

  Models::Data::ShowroomCarData stock_;
  Models::Data::CarBinder binder_;
  bool hasStock_ = false;
  bool hasBinder_ = false;
};

}  // namespace Client
