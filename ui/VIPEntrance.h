#pragma once
// The passcode gate of the VIP rooms: the visitor types a code, the backend validates it, and only
// an accepted code lets the authorisation waiting at the gate run (once). A refused code turns
// the input red for a while.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"
#include "platform/ui/InputField.h"

class VIP_Entrance : public engine::Component {
  ENGINE_COMPONENT(VIP_Entrance)
 public:
  static inline const std::string ValidatePath = "api/passcode/validate?code=";

  engine::Ref<engine::ui::InputField> input;
  // The screen's own reactions: a code was submitted, accepted, refused.
  engine::Event<> onSubmit, onValidation, onFailure;
  // Seconds the input stays red after a refusal.
  float invalidEffectDuration = 5;
  // The input's normal colour as it was when the gate started.
  engine::Color standardColor = engine::Color::white();
  engine::Color invalidColor{0.86f, 0.16f, 0.16f, 1};
  // What to do once a code is accepted; used once, then cleared.
  std::function<void()> OnAuthorized;

  // Bound to the submit control: validates the typed code (in lower case).
  void TryEnter();
  void Enter();
  void Fail();
  // Whether the backend's answer accepts the code: a JSON object of integers whose "code" is 200.
  // Anything else (not JSON, other values, the code as text) refuses. Logs what it read.
  static bool Accepts(std::string_view body);
  // The input shows the refusal colour.
  bool IsShowingRefusal() const { return restore_.IsActive(); }

  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void SetInputColor(engine::Color c);
  engine::Tween restore_;
  std::function<void()> cancel_;
  uint64_t attempt_ = 0;
};
