#pragma once
// The dealer's stock and binder as read, and the lookup indexes built from them. Filled once per
// run; the indexes point into the documents the store keeps.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/StockData.h"

namespace Client {

// A map that keeps its keys in the order they were first added.
template <typename V>
class OrderedIndex {
 public:
  // False (and no change) when the key is already present.
  bool Add(std::string key, V value) {
    auto [it, added] = positions_.try_emplace(key, values_.size());
    if (!added) return false;
    keys_.push_back(std::move(key));
    values_.push_back(std::move(value));
    return true;
  }
  // The value under the key, added when missing.
  V& At(const std::string& key) {
    auto [it, added] = positions_.try_emplace(key, values_.size());
    if (added) {
      keys_.push_back(key);
      values_.emplace_back();
    }
    return values_[it->second];
  }
  const V* Find(std::string_view key) const {
    auto it = positions_.find(key);
    return it == positions_.end() ? nullptr : &values_[it->second];
  }
  const std::vector<std::string>& Keys() const { return keys_; }
  const std::vector<V>& Values() const { return values_; }
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  void Clear() {
    positions_.clear();
    keys_.clear();
    values_.clear();
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> positions_;
  std::vector<std::string> keys_;
  std::vector<V> values_;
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
