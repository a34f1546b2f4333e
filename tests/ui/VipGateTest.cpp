// The VIP passcode gate against the devserver (whose demo list accepts "1234"): what the backend's
// answer means, what is sent and never logged, and how long a refusal stays red.
#include "MediaFixture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "ui/VIPEntrance.h"

namespace uiapp {
namespace {

// Holds one gate with its input field and counts its three events, so that a test can tell a
// submission from its outcome.
class VipGate : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    GameObject* go = GameObject::Create("Gate", canvasGo);
    GameObject* fieldGo = GameObject::Create("Passcode", go);
    // The field needs a graphic to tint, and Shown reads the colour from it. The standard colour
    // goes in before the gate is added, so it is what the gate finds as the normal colour.
    fieldGo->AddComponent<Image>();
    field = fieldGo->AddComponent<InputField>();
    ColorBlock colors = field->colors;
    colors.normalColor = standard;
    field->SetColors(colors);
    gate = go->AddComponent<VIP_Entrance>();
    gate->input.Reset(field);
    gate->onSubmit.Add([this] { ++submitted; });
    gate->onValidation.Add([this] { ++accepted; });
    gate->onFailure.Add([this] { ++refused; });
    Player::Step(0.01f);
  }
  // Types and submits a code; true once the gate has decided.
  bool Submit(const std::string& code) {
    // An answer comes over the network and takes some frames. The sum of both outcomes is noted
    // first, so the wait ends with the answer to this submission and not with an earlier one;
    // false means that none came within the limit.
    const int before = accepted + refused;
    field->SetText(code);
    gate->TryEnter();
    return StepUntil([&] { return accepted + refused > before; }, 10);
  }
  // The tint that is really drawn, which the tests compare apart from the colour stored in the
  // field's settings.
  Color Shown() const { return field->targetGraphic->tint(); }

  const Color standard{0.9f, 0.88f, 0.8f, 1};
  InputField* field = nullptr;
  VIP_Entrance* gate = nullptr;
  int submitted = 0, accepted = 0, refused = 0;
};

TEST_F(VipGate, OnlyAnAcceptedCodeUsesTheWaitingAuthorisationAndItIsUsedOnce) {
  int entered = 0;
  gate->OnAuthorized = [&] { ++entered; };
  LogCapture log;
  // A refusal must leave the waiting callback in place, so that the accepted code after it can
  // still use it. The third submission is accepted as well but finds the callback already used up.
  ASSERT_TRUE(Submit("9999"));
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(entered, 0);
  ASSERT_TRUE(Submit("1234"));
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(log.Has("[UI] isCodePresent: True"));
  EXPECT_TRUE(log.Has("[UI] value: 200"));
  EXPECT_TRUE(log.Has("[UI] dictionary: {\"code\":200}"));
  ASSERT_TRUE(Submit("1234"));
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(entered, 1) << "an authorisation is used once";
  EXPECT_EQ(submitted, 3);
}

TEST_F(VipGate, TheCodeIsSentInLowerCaseEscapedAndNeverLogged) {
  LogCapture log;
  ASSERT_TRUE(Submit("Zq9 SECRET&x=1"));
  EXPECT_EQ(refused, 1);
  std::string query;
  // The loop keeps the query of the last matching request, which is the one just submitted.
  for (const auto& r : server->Requests())
    if (r.path == "/api/passcode/validate") query = r.query;
  // The space becomes %20, the ampersand %26 and the equals sign %3D. Unescaped, the ampersand
  // would end the code and begin a second parameter named x.
  EXPECT_EQ(query, "code=zq9%20secret%26x%3D1");
  // An empty log would let the loop below pass without checking a line. Both spellings are
  // searched for, as typed and as sent, and the masked address proves that the request itself was
  // logged.
  ASSERT_FALSE(log.Texts().empty());
  for (const std::string& line : log.Texts()) {
    EXPECT_EQ(line.find("zq9"), std::string::npos) << line;
    EXPECT_EQ(line.find("Zq9"), std::string::npos) << line;
  }
  EXPECT_TRUE(log.Contains("api/passcode/validate?code=***"));
}

TEST_F(VipGate, AFailedValidationIsARefusal) {
  gate->OnAuthorized = [] { ADD_FAILURE() << "entered"; };
  server->AddFault({.pathPrefix = "/api/passcode", .status = 500});
  ASSERT_TRUE(Submit("1234"));
  EXPECT_EQ(refused, 1);
  // The first fault is removed, so the second submission meets a dropped connection and not
  // another status 500. Both must end in a refusal and not in endless waiting.
  server->ClearFaults();
  server->AddFault({.pathPrefix = "/api/passcode", .drop = true});
  ASSERT_TRUE(Submit("1234"));
  EXPECT_EQ(refused, 2);
}

// Answers of every shape: only an object of integers whose "code" is 200 accepts; the rest refuse
// and none leaves the gate waiting.
TEST(VipGateAnswers, OnlyCode200InAnObjectOfIntegersAccepts) {
  // 4294967496 is 2^32 + 200 and would pass for 200 if it were cut to 32 bits. 200.0 and "200"
  // have the right value in the wrong type, and the text in "note" spoils an object whose code is
  // right.
  const struct {
    const char* body;
    bool accepts;
  } cases[] = {
      {R"({"code": 200})", true},
      {R"({"code": 200, "attempts": 3})", true},
      {R"({"code": 403})", false},
      {R"({"code": 201})", false},
      {R"({})", false},
      {R"({"other": 200})", false},
      {R"({"code": "200"})", false},
      {R"({"code": 200.0})", false},
      {R"({"code": 200, "note": "ok"})", false},
      {R"({"code": 4294967496})", false},
      {R"([200])", false},
      {"200", false},
      {"<html>Bad gateway</html>", false},
      {R"({"code": 200)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VIP_Entrance::Accepts(c.body), c.accepts) << c.body;
}

TEST_F(VipGate, ARefusalStaysRedForItsWholePeriodEvenAfterAnEarlierOne) {
  gate->invalidEffectDuration = 5;
  EXPECT_EQ(Shown(), standard);
  gate->Fail();
  EXPECT_EQ(field->colors.normalColor, gate->invalidColor);
  EXPECT_EQ(Shown(), gate->invalidColor);
  // The periods overlap: the first would end at 5 s, the second, begun at 3 s, ends at 8 s. Still
  // red at 7.9 s means that the second refusal began a full period of its own.
  Player::StepFrames(180, 1.0f / 60);  // 3 s
  gate->Fail();
  Player::StepFrames(294, 1.0f / 60);  // 7.9 s: the first period is long over
  EXPECT_EQ(Shown(), gate->invalidColor);
  Player::StepFrames(12, 1.0f / 60);  // 8.1 s
  EXPECT_EQ(Shown(), standard);
  // At the second refusal the field was already red. The colour to return to must therefore be the
  // one from before the first, or the field would stay red for good.
  EXPECT_EQ(field->colors.normalColor, standard);
}

}  // namespace
}  // namespace uiapp
