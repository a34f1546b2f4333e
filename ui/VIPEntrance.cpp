/*
 * Validates a typed passcode with a backend request and turns the answer into one of two outcomes.
 * TryEnter sends the code, the response callback passes the body through Accepts, and control ends
 * in Enter, which releases the waiting authorisation, or in Fail, which colours the input and
 * schedules the colour's return. Only the newest request counts, tracked by attempt_ and cancel_.
 * Start has to run before the first refusal, because it saves the colour that Fail later restores.
 */
#include "ui/VIPEntrance.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/Hub.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/net/Url.h"
#include "platform/text/TextFormat.h"

void VIP_Entrance::Start() {
  if (auto* field = input.get()) standardColor = field->colors.normalColor;
}

void VIP_Entrance::OnDestroy() {
  // Both the colour timer and the pending request end here, so neither goes on working for a
  // destroyed gate.
  restore_.Kill();
  if (auto cancel = std::move(cancel_)) cancel();
}

void VIP_Entrance::TryEnter() {
  std::string code = input ? input->text() : std::string();
  // The unsigned char parameter keeps tolower defined for bytes above 127; "Ab1" is sent as "ab1".
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  onSubmit.Invoke();
  auto* network = Client::C::NetworkingManager();
  if (!network) {
    Fail();
    return;
  }
  // Only the latest code counts: the answer to an earlier one is dropped.
  if (auto cancel = std::move(cancel_)) cancel();
  // Each callback keeps its own number: after a second submit attempt_ is 2, so a late answer
  // holding 1 returns without effect.
  const uint64_t attempt = ++attempt_;
  engine::Ref<VIP_Entrance> self(this);
  cancel_ = network->GET(
      ValidatePath + engine::EscapeURL(code),
      [self, attempt](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
        VIP_Entrance* gate = self.get();
        if (!gate || gate->attempt_ != attempt) return;
        gate->cancel_ = nullptr;
        const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
        if (Accepts(text)) gate->Enter();
        else gate->Fail();
      },
      [self, attempt](Base::Networking::HTTP::Status) {
        VIP_Entrance* gate = self.get();
        if (!gate || gate->attempt_ != attempt) return;
        gate->cancel_ = nullptr;
        gate->Fail();
      });
}

bool VIP_Entrance::Accepts(std::string_view body) {
  engine::json::Document doc;
  std::string error;
  bool readable = doc.Parse(body, &error) && doc.Root().kind() == engine::json::Value::Kind::Object;
  const engine::json::Value root = readable ? doc.Root() : engine::json::Value();
  // The answer is an object of integers; one holding anything else is no answer at all.
  if (readable) {
    // One unsuitable member refuses the whole answer: {"code":200,"note":"x"} fails although its
    // code is 200.
    for (const auto& member : root.Members()) {
      const engine::json::Value& v = member.value;
      if (v.kind() != engine::json::Value::Kind::Int || v.AsInt() < std::numeric_limits<int32_t>::min() ||
          v.AsInt() > std::numeric_limits<int32_t>::max()) {
        readable = false;
        break;
      }
    }
  }
  if (!readable) {
    engine::Log::Warning("[UI] the passcode answer is not a JSON object of numbers; the code is refused");
    return false;
  }
  engine::json::Value code;
  const bool present = root.Find("code", code);
  const int64_t value = present ? code.AsInt() : 0;
  engine::Log::Info(engine::text::Format("[UI] isCodePresent: {0}", present));
  engine::Log::Info(engine::text::Format("[UI] value: {0}", value));
  engine::Log::Info(engine::text::Format("[UI] dictionary: {0}", root.ToJson()));
  return present && value == 200;
}

void VIP_Entrance::Enter() {
  onValidation.Invoke();
  // The callback is moved out and cleared before it runs, so a nested Enter cannot run it twice
  // and it may set a new OnAuthorized itself.
  if (auto authorized = std::move(OnAuthorized)) {
    OnAuthorized = nullptr;
    authorized();
  }
}

void VIP_Entrance::Fail() {
  engine::Log::Info("[UI] VIP code refused");
  SetInputColor(invalidColor);
  onFailure.Invoke();
  // A refusal during the red period of an earlier one starts the period again.
  restore_.Kill();
  engine::Ref<VIP_Entrance> self(this);
  // With a duration of 5 seconds, refusals at 0 and 3 bring the colour back at 8, not at 5.
  restore_ = engine::DelayedCall(invalidEffectDuration, [self] {
               VIP_Entrance* gate = self.get();
               if (!gate) return;
               gate->SetInputColor(gate->standardColor);
               engine::Log::Info("[UI] VIP code field back to its colour");
             }).SetTarget(this);
}

void VIP_Entrance::SetInputColor(engine::Color c) {
  engine::ui::InputField* field = input.get();
  if (!field) return;
  // Changing a copy of the whole block keeps its other values as they were.
  engine::ui::ColorBlock block = field->colors;
  block.normalColor = c;
  field->SetColors(block);
}

void VIP_Entrance::VisitFields(engine::Fields& f) {
  f("input", input)("invalidEffectDuration", invalidEffectDuration)("standardColor", standardColor)("invalidColor",
                                                                                                    invalidColor);
}
