// The enquiry form against a devserver on loopback: what it posts, the mail the dealer gets, what it
// refuses to send, and one mail per opening however often Send is tapped.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/EventManager.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/net/Url.h"
#include "platform/ui/RectTransform.h"
#include "tests/net/NetFixture.h"
#include "ui/ContactForm.h"
#include "ui/ContactFormBuilder.h"

namespace {

using namespace nettest;
using Client::Models::Data::CarData;

// The price is kept as bare digits: the tests expect it grouped on the form ("489 900 Kč") but
// unchanged in the mail line ("489900 kč bez dph").
CarData Octavia() {
  CarData car;
  car.car_id = "4711";
  car.manufacturer = "Škoda";
  car.model = "Octavia";
  car.variant = "Combi 2.0 TDI";
  car.type_info = "ojeté";
  car.price = "489900";
  return car;
}

// Field values of a form body.
std::string FormValue(const std::string& body, const std::string& key) {
  // Walks the body one pair at a time. For "a=1&b=2" (7 characters) the pairs start at 0 and 4,
  // then `at` becomes 8 and the loop ends. The bound is inclusive, so an empty body or a trailing
  // '&' is just one more empty pair.
  size_t at = 0;
  while (at <= body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(at, end - at);
    // Searching backwards from position 0 is a prefix test, and the "=" in it keeps a key from
    // matching a longer one that starts alike. Unescaping comes after the split, so an escaped '&'
    // inside a message does not cut the value short.
    if (pair.rfind(key + "=", 0) == 0) return engine::UnescapeURL(pair.substr(key.size() + 1), true);
    at = end + 1;
  }
  // Differs from an empty string, so a field that was never posted cannot pass for one posted
  // empty.
  return "<missing>";
}

std::vector<fs::path> MailFiles() {
  std::vector<fs::path> files;
  // With an error code a missing folder gives an empty iteration instead of an exception, so "no
  // mail yet" comes back as an empty list.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(testsupport::DevServerSuite::content / "mail", ec))
    files.push_back(e.path());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Builds the form on a bare canvas. A test changes the selected car by editing `car` in place or
// by pointing `variant` elsewhere, with null for no selection.
class ContactFormTest : public NetFixture {
 public:
  void SetUp() override {
    NetFixture::SetUp();
    std::error_code ec;
    // The content folder outlives a single test, so mails of an earlier one would be counted by
    // MailFiles.
    fs::remove_all(content / "mail", ec);
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    form = ui::BuildContactForm(canvas);
    form->webSite = "https://dealer.example/";
    // Reads the member on each call, so a later change of `variant` reaches the form without
    // wiring it again.
    form->CurrentVariant = [this] { return variant; };
  }

  void Fill(const std::string& name, const std::string& email, const std::string& tel, const std::string& msg) {
    form->name->SetText(name);
    form->email->SetText(email);
    form->tel->SetText(tel);
    form->msg->SetText(msg);
  }
  bool Settled() {
    // Waits only for the end of `pending`. A form that is still idle satisfies this at once, so
    // callers check the state itself afterwards.
    return StepUntil([&] { return form->State() != ContactForm::SendState::pending; }, 10);
  }

  CarData car = Octavia();
  const CarData* variant = &car;
  ContactForm* form = nullptr;
};

TEST_F(ContactFormTest, SendsOneEnquiryWhoseMailCarriesTheFields) {
  engine::LogCapture log;
  form->LoadMarketingForm();
  form->LoadFinanceForm();  // the last opening decides the type
  EXPECT_EQ(form->carName->text(), "Škoda Octavia Combi 2.0 TDI");
  EXPECT_EQ(form->carPrice->text(), "489 900 Kč");
  EXPECT_EQ(form->carTag->text(), "ojeté");
  Fill("Jan Novák", "jan@example.cz", "+420 777 123 456", "Leasing na 3 roky?\nDěkuji & zdravím");

  form->SendEmailForm();
  // The second call meets a pending send and the one after Settled meets a sent one; neither may
  // add a post.
  form->SendEmailForm();  // repeated taps while the first is on its way
  EXPECT_FALSE(form->sendButton->interactable());
  ASSERT_TRUE(Settled());
  form->SendEmailForm();  // and after it was sent
  // Gives a wrongly repeated post time to reach the server before the posts are counted.
  StepFor(0.3);

  EXPECT_EQ(form->State(), ContactForm::SendState::sent);
  EXPECT_EQ(form->status->text(), form->sentText);
  const auto posts = RequestsTo(*server, "/api/company/send-mail");
  ASSERT_EQ(posts.size(), 1u);
  const std::string body =
      "Jan Novák\n+420 777 123 456\njan@example.cz\n"
      "Škoda Octavia Combi 2.0 TDI (ojeté) (489900 kč bez dph)\nhttps://dealer.example/redirect/4711/\n"
      "\n------------\nLeasing na 3 roky?\nDěkuji & zdravím";
  EXPECT_EQ(FormValue(posts[0].body, "emailBody"), body);
  EXPECT_EQ(FormValue(posts[0].body, "emailCustomer"), "jan@example.cz");
  EXPECT_EQ(FormValue(posts[0].body, "emailType"), "finances");
  EXPECT_EQ(HeaderOf(posts[0], "Authorization").value_or(""), "Bearer " + token);

  const auto files = MailFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string mail = ReadFile(files[0]);
  // The line breaks on both sides pin a complete header line, so extra text after the address
  // would fail the test.
  EXPECT_NE(mail.find("\r\nReply-To: jan@example.cz\r\n"), std::string::npos);
  EXPECT_NE(mail.find("\r\nX-Enquiry-Type: finances\r\n"), std::string::npos);
  // The blank line ends the mail headers, so the name must open the mail body. The single line
  // feeds of the posted text have become CRLF here.
  EXPECT_NE(mail.find("\r\n\r\nJan Novák\r\n+420 777 123 456\r\n"), std::string::npos);
  EXPECT_NE(mail.find("Děkuji & zdravím\r\n"), std::string::npos);
  // The customer's message must not reach the log; "Leasing" occurs only in that text.
  for (const auto& line : log.Texts()) EXPECT_EQ(line.find("Leasing"), std::string::npos) << line;
}

TEST_F(ContactFormTest, RefusesWhatCannotBeSentAndPostsNothing) {
  struct Case {
    const char* what;
    std::string name, email, tel;
    bool withCar = true;
  };
  // Each row breaks one rule and is otherwise sendable. A name of one blank counts as no name.
  const std::vector<Case> cases = {
      {"no name", " ", "jan@example.cz", ""},
      {"neither e-mail nor phone", "Jan", "", ""},
      {"bad e-mail", "Jan", "jan@example", ""},
      {"two addresses", "Jan", "jan@example.cz, eva@example.cz", ""},
      {"bad phone", "Jan", "", "call me"},
      {"header in the e-mail", "Jan", "jan@example.cz\r\nBcc: all@example.cz", ""},
      {"line break in the name", "Jan\nBcc: x@y.cz", "jan@example.cz", ""},
      {"control character in the phone", "Jan", "", "777\x01 123 456"},
      {"no car selected", "Jan", "jan@example.cz", "", false},
  };
  for (const auto& c : cases) {
    // The selection has to be set before the form opens, because the car is taken at opening. The
    // fields are filled afterwards, because opening clears the message.
    variant = c.withCar ? &car : nullptr;
    form->LoadMarketingForm();
    Fill(c.name, c.email, c.tel, "ahoj");
    form->SendEmailForm();
    // A refusal leaves the state idle, not failed: it shows a status text and keeps the button
    // usable.
    EXPECT_EQ(form->State(), ContactForm::SendState::idle) << c.what;
    EXPECT_FALSE(form->status->text().empty()) << c.what;
    EXPECT_TRUE(form->sendButton->interactable()) << c.what;
  }
  StepFor(0.3);
  EXPECT_TRUE(RequestsTo(*server, "/api/company/send-mail").empty());
  EXPECT_TRUE(MailFiles().empty());
  // Lengths are checked even where a field would not have cut the text.
  EXPECT_FALSE(ContactForm::Check({std::string(ContactForm::MaxName + 1, 'a'), "jan@example.cz", "", ""}).empty());
  EXPECT_FALSE(
      ContactForm::Check({"Jan", "jan@example.cz", "", std::string(ContactForm::MaxMessage + 1, 'a')}).empty());
  // An empty result means accepted. Line breaks and tabs are allowed in the message, unlike in the
  // name.
  EXPECT_TRUE(ContactForm::Check({"Jan", "jan@example.cz", "", "line one\r\nline two\ttab"}).empty());
}

TEST_F(ContactFormTest, ReopeningClearsTheMessageAndForgetsAnEarlierCar) {
  // Not a whole number, so the form shows no price, while the mail line still carries the raw
  // value.
  car.price = "1234.5";
  form->LoadMarketingForm();
  EXPECT_EQ(form->carPrice->text(), "");
  EXPECT_EQ(form->currentCarName, "Škoda Octavia Combi 2.0 TDI (ojeté) (1234.5 kč bez dph)");
  Fill("Jan", "jan@example.cz", "", "first question");
  variant = nullptr;
  form->LoadMarketingForm();
  EXPECT_EQ(form->msg->text(), "");
  EXPECT_EQ(form->name->text(), "Jan");
  EXPECT_EQ(form->email->text(), "jan@example.cz");
  EXPECT_EQ(form->carName->text(), "");
  EXPECT_EQ(form->currentCarName, "");  // no line of the earlier car can be sent
}

TEST_F(ContactFormTest, LinkIsTakenAtOpeningWithTheIdAsOnePathSegment) {
  car.car_id = "12/../admin?x=1";
  form->LoadMarketingForm();
  EXPECT_EQ(form->currentCarLink, "https://dealer.example/redirect/12%2F..%2Fadmin%3Fx%3D1/");
  // Edits the very object `variant` points to, so the posted link stays right only if the form
  // kept its own text from the opening.
  car.car_id = "999";  // the selection changes after the form opened
  Fill("Jan", "jan@example.cz", "", "");
  form->SendEmailForm();
  ASSERT_TRUE(Settled());
  const auto posts = RequestsTo(*server, "/api/company/send-mail");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(FormValue(posts[0].body, "emailBody").find("/redirect/12%2F..%2Fadmin%3Fx%3D1/\n"), std::string::npos);
  // Escaping leaves dots alone, so these ids would give an empty or a relative path segment; they
  // get no link.
  for (const char* id : {"", ".", ".."}) EXPECT_EQ(ContactForm::CarLink("https://d/", id), "") << id;
}

TEST_F(ContactFormTest, AFailedSendIsShownOnceAndMayBeRepeated) {
  // Only the first request fails, so the second tap reaches the normal handler.
  server->AddFault({.pathPrefix = "/api/company/send-mail", .status = 500, .times = 1});
  form->LoadFinanceForm();
  // A phone number alone is enough contact, and the message may be empty.
  Fill("Jan", "", "777 123 456", "");
  form->SendEmailForm();
  ASSERT_TRUE(Settled());
  EXPECT_EQ(form->State(), ContactForm::SendState::failed);
  EXPECT_EQ(form->status->text(), form->failedText);
  EXPECT_EQ(RequestsTo(*server, "/api/company/send-mail").size(), 1u);  // not resent on its own
  EXPECT_TRUE(form->sendButton->interactable());
  form->SendEmailForm();
  ASSERT_TRUE(Settled());
  EXPECT_EQ(form->State(), ContactForm::SendState::sent);
  EXPECT_EQ(MailFiles().size(), 1u);
}

TEST(ContactFormPrice, WholeNumbersAreGroupedByThree) {
  // Digits are grouped from the right, so "1234567" reads "1 234 567 Kč". A sign, a point or a
  // blank in the input gives an empty text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "0 Kč"},  {"999", "999 Kč"}, {"1000", "1 000 Kč"}, {"1234567", "1 234 567 Kč"},
      {"1234.5", ""}, {"", ""},          {"-5", ""},           {"12 000", ""}};
  for (const auto& [price, shown] : cases) EXPECT_EQ(ContactForm::PriceText(price), shown) << price;
}

}  // namespace
