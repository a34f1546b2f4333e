/*
 * Turns the selected car and the visitor's typed details into one enquiry mail and reports its
 * outcome. LoadEmailForm must run first: it fixes the enquiry type, the car line and the link that
 * SendEmailForm later puts in the mail. Sending reads the fields, runs them through Check, and
 * only then posts. SetState keeps the state, the status line and the send button in step; pending
 * and sent block another send, while idle and failed allow one. Loading the form again returns it
 * to idle unless a request is still pending.
 */
#include "ui/ContactForm.h"

#include <cctype>

#include "core/Hub.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

using Client::Models::Data::CarData;

const char* ToString(EmailType type) {
  switch (type) {
    case EmailType::marketing: return "marketing";
    case EmailType::finances: return "finances";
    case EmailType::none: break;
  }
  return "none";
}

namespace {

// Line breaks and other control characters (C0, DEL) anywhere in the text.
bool HasControl(const std::string& text, bool allowLineBreaks) {
  // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they
  // would be negative and fall under the 0x20 test.
  for (unsigned char c : text) {
    if (allowLineBreaks && (c == '\n' || c == '\r' || c == '\t')) continue;
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// local@domain with a dotted domain, no spaces, one "@".
bool PlainAddress(const std::string& a) {
  const size_t at = a.find('@');
  if (at == std::string::npos || at == 0 || a.find('@', at + 1) != std::string::npos) return false;
  const std::string domain = a.substr(at + 1);
  const size_t dot = domain.find('.');
  // The missing-dot test comes first, so back() is not reached with an empty domain such as that
  // of "a@".
  if (dot == std::string::npos || dot == 0 || domain.back() == '.' || domain.find("..") != std::string::npos)
    return false;
  for (unsigned char c : a)
    if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')') return false;
  return true;
}

// Digits with an optional leading "+" and spaces, dashes, dots or brackets between: at least 6 digits.
bool PlainPhone(const std::string& t) {
  // "+12 (345) 678" counts 8 digits and passes, while "12+345678" fails, because a plus is
  // accepted only at index 0. Check trims the text before calling, so a leading blank does not
  // push the plus off that index.
  int digits = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
    else if (c == '+' && i == 0) continue;
    else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') return false;
  }
  return digits >= 6 && digits <= 15;
}

}  // namespace

void ContactForm::Awake() { Base::InstanceManifest::Register(this); }

void ContactForm::OnDestroy() {
  // An answer arriving for a form that is gone is dropped.
  if (pending_) pending_();
  pending_ = nullptr;
}

void ContactForm::VisitFields(engine::Fields& f) {
  f("webSite", webSite)("pendingText", pendingText)("sentText", sentText)("failedText", failedText)("noCarText",
                                                                                                    noCarText);
}

std::string ContactForm::PriceText(const std::string& price) {
  if (price.empty() || price.size() > 15) return {};
  for (char c : price)
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  // Drops leading zeros but keeps the last digit: "007" starts at index 2, and "000", where the
  // search gives npos, is held to index 2 and becomes "0".
  std::string digits = price.substr(std::min(price.find_first_not_of('0'), price.size() - 1));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the number of digits left is a multiple of three: with "1234567" that
    // is at i = 1 (6 left) and i = 4 (3 left), giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out + " Kč";
}

// The site is joined without a separator, so it must end in a slash. An empty result also makes
// SendEmailForm refuse, since it takes an empty link to mean no car.
std::string ContactForm::CarLink(const std::string& site, const std::string& carID) {
  // "." and ".." would step out of the redirect path rather than name a car.
  if (carID.empty() || carID == "." || carID == "..") return {};
  return site + "redirect/" + engine::EscapeURL(carID) + "/";
}

void ContactForm::LoadEmailForm(EmailType type) {
  currentType = type;
  const CarData* variant = CurrentVariant ? CurrentVariant() : nullptr;
  if (variant) {
    const std::string full = variant->FullName();
    const std::string typeInfo(variant->type_info), price(variant->price);
    // The mail carries the price as stored, while the panel shows PriceText, which is empty for a
    // price that is not all digits.
    currentCarName = full + " (" + typeInfo + ") (" + price + " kč bez dph)";
    currentCarLink = CarLink(webSite, std::string(variant->car_id));
    if (carName) carName->SetText(full);
    if (carPrice) carPrice->SetText(PriceText(price));
    if (carTag) carTag->SetText(typeInfo);
  } else {
    // Without a car nothing of an earlier car may be sent.
    currentCarName.clear();
    currentCarLink.clear();
    if (carName) carName->SetText("");
    if (carPrice) carPrice->SetText("");
    if (carTag) carTag->SetText("");
  }
  // Only the message is cleared; name, e-mail and telephone stay for the next enquiry.
  if (msg) msg->SetText("");
  // A fresh form may be sent again, unless the last send is still on its way.
  if (state_ != SendState::pending) SetState(SendState::idle, "");
}

ContactForm::Details ContactForm::Typed() const {
  Details d;
  if (name) d.name = name->text();
  if (email) d.email = email->text();
  if (tel) d.tel = tel->text();
  if (msg) d.msg = msg->text();
  return d;
}

std::string ContactForm::Check(const Details& d) {
  if (HasControl(d.name, false) || HasControl(d.email, false) || HasControl(d.tel, false))
    return "Name, e-mail and telephone must be single lines.";
  if (HasControl(d.msg, true)) return "The message holds characters that cannot be sent.";
  // size() counts bytes: a name of 60 two-byte letters measures 120 and is over MaxName.
  if (d.name.size() > MaxName || d.email.size() > MaxEmail || d.tel.size() > MaxTel || d.msg.size() > MaxMessage)
    return "A field is too long.";
  if (Trimmed(d.name).empty()) return "Please enter your name.";
  const std::string mail = Trimmed(d.email), phone = Trimmed(d.tel);
  if (mail.empty() && phone.empty()) return "Please enter an e-mail address or a telephone number.";
  if (!mail.empty() && !PlainAddress(mail)) return "Please enter a valid e-mail address.";
  if (!phone.empty() && !PlainPhone(phone)) return "Please enter a valid telephone number.";
  return {};
}

std::string ContactForm::Body(const Details& d, const std::string& carLine, const std::string& link) {
  // An empty telephone or e-mail still leaves its line, and Check has barred line breaks in both
  // and in the name, so the first three lines keep their places.
  return d.name + "\n" + d.tel + "\n" + d.email + "\n" + carLine + "\n" + link + "\n" + "\n------------\n" + d.msg;
}

void ContactForm::SetState(SendState state, const std::string& text) {
  state_ = state;
  if (status) status->SetText(text);
  if (sendButton) sendButton->SetInteractable(state != SendState::pending && state != SendState::sent);
}

void ContactForm::SendEmailForm() {
  if (currentType == EmailType::none) return;
  if (state_ == SendState::pending || state_ == SendState::sent) return;  // one mail per opening
  if (currentCarLink.empty()) {
    engine::Log::Warning("[UI] enquiry not sent: no car selected");
    SetState(SendState::idle, noCarText);
    return;
  }
  Details d = Typed();
  if (std::string problem = Check(d); !problem.empty()) {
    engine::Log::Warningf("[UI] enquiry not sent: {}", problem);
    SetState(SendState::idle, problem);
    return;
  }
  // Check judged trimmed copies, so these two are trimmed again here before they enter the body;
  // the name goes out as typed.
  d.email = Trimmed(d.email);
  d.tel = Trimmed(d.tel);
  auto* queue = Base::B::EventManager();
  if (!queue) {
    SetState(SendState::failed, failedText);
    return;
  }
  auto args = Base::Networking::HTTP::Arguments::Default();
  args->Body = {{"emailBody", Body(d, currentCarName, currentCarLink)},
                {"emailCustomer", d.email},
                {"emailType", ToString(currentType)}};
  // A POST that timed out may still have reached the dealer: it is not sent again on its own; the
  // visitor sees the failure and may send once more.
  auto controls = Base::Networking::HTTP::Controls::Default();
  controls->RetryCount = 1;
  SetState(SendState::pending, pendingText);
  engine::Ref<ContactForm> self(this);
  pending_ = queue->Post(
      SendPath, args, controls,
      [self](const Base::Networking::HTTP::Body&, const Base::Networking::HTTP::Headers&) {
        if (!self) return;
        // Forgetting the handle keeps OnDestroy from cancelling a request that has already
        // finished.
        self->pending_ = nullptr;
        engine::Log::Infof("[UI] enquiry sent ({})", ToString(self->currentType));
        self->SetState(SendState::sent, self->sentText);
      },
      [self](Base::Networking::HTTP::Status code) {
        if (!self) return;
        self->pending_ = nullptr;
        engine::Log::Warningf("[UI] enquiry failed: {}", static_cast<int>(code));
        self->SetState(SendState::failed, self->failedText);
      },
      {});
}
