#pragma once
// An on/off switch shared by several modes. Each mode holds the switch off under its own name and
// releases only its own hold, so one mode ending never turns input back on under another mode.
#include <set>
#include <string>

namespace Kit::StandardInput {

class Holds {
 public:
  // off = true adds the owner's hold, false releases it.
  void Set(const std::string& owner, bool off) {
    if (off) owners_.insert(owner);
    else owners_.erase(owner);
  }
  bool Held() const { return !owners_.empty(); }
  bool HeldBy(const std::string& owner) const { return owners_.count(owner) > 0; }
  void Clear() { owners_.clear(); }
  const std::set<std::string>& owners() const { return owners_; }

 private:
  std::set<std::string> owners_;
};

}  // namespace Kit::StandardInput
