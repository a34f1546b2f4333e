/*
 * Steps a 64-bit state by a constant and scrambles it into each draw, on which all the other draws
 * are built.
 */
#include "tools/contentgen/Rng.h"

namespace contentgen {

uint64_t HashString(std::string_view text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Starts from the parent's current state, so the same label gives another stream once the parent
// has drawn.
Rng Rng::Fork(std::string_view label) const {
  Rng r(state_ ^ HashString(label));
  r.Next();
  return r;
}

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fill a double exactly, so the result stays below 1.
double Rng::Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

int Rng::Int(int lo, int hiInclusive) {
  // Returns without drawing, so the state does not move.
  if (hiInclusive <= lo) return lo;
  const uint64_t span = uint64_t(int64_t(hiInclusive) - int64_t(lo) + 1);
  return int(int64_t(lo) + int64_t(Next() % span));
}

bool Rng::Chance(double p) { return Unit() < p; }

}  // namespace contentgen
