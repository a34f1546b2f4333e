#pragma once
// Deterministic random numbers for content generation. The standard distributions differ
// between library implementations, so everything here is computed from the raw 64-bit stream:
// the same seed gives the same content on every machine.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contentgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  // A generator for one named part of the content, independent of how much any other part drew.
  Rng Fork(std::string_view label) const;

  uint64_t Next();
  double Unit();                       // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  int Int(int lo, int hiInclusive);    // [lo, hi]
  bool Chance(double p);
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[size_t(Int(0, int(items.size()) - 1))];
  }
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[size_t(Int(0, int(i) - 1))]);
  }

 private:
  uint64_t state_;
};

uint64_t HashString(std::string_view text);

}  // namespace contentgen
