/*
 * Gives tests a component whose callbacks append tag and step name, such as "r.Awake", to one
 * global list, which tests clear first and read afterwards.
 */
#pragma once
// A component that writes every step it receives into a shared journal.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace enginetest {

// A static inside an inline function is one object for the whole program, so the test files that
// include this share the list.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Component {
  ENGINE_COMPONENT(Recorder)
 public:
  std::string tag = "r";
  engine::Ref<engine::GameObject> other;
  engine::Ref<Recorder> peer;
  std::vector<engine::Ref<engine::Transform>> points;
  float speed = 1;

  void Awake() override { Journal().push_back(tag + ".Awake"); }
  void OnEnable() override { Journal().push_back(tag + ".OnEnable"); }
  void Start() override { Journal().push_back(tag + ".Start"); }
  void Update() override { Journal().push_back(tag + ".Update"); }
  void LateUpdate() override { Journal().push_back(tag + ".LateUpdate"); }
  void FixedUpdate() override { Journal().push_back(tag + ".FixedUpdate"); }
  void OnDisable() override { Journal().push_back(tag + ".OnDisable"); }
  void OnDestroy() override { Journal().push_back(tag + ".OnDestroy"); }
  // Names all five data fields, the same ones the Instantiate test looks for in a copy.
  void VisitFields(engine::Fields& f) override {
    f("tag", tag)("other", other)("peer", peer)("points", points)("speed", speed);
  }
};

}  // namespace enginetest
