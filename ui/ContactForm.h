#pragma once
// The enquiry form beside a car's summary: the visitor asks the dealer about the car they look at,
// in general (marketing) or about financing. Opening the form takes the car and its web link from
// the selected variant; sending checks the visitor's details, posts them once and shows the outcome.
#include <functional>
#include <string>

#include "catalogue/StockData.h"
#include "net/EventManager.h"
#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

enum class EmailType { none = 0, marketing = 1, finances = 2 };
const char* ToString(EmailType type);

class ContactForm : public engine::Component {
  ENGINE_COMPONENT(ContactForm)
 public:
  static inline const std::string SendPath = "api/company/send-mail";
  // Longest accepted values, in bytes.
  static constexpr size_t MaxName = 100, MaxEmail = 254, MaxTel = 32, MaxMessage = 4000;

  enum class SendState { idle = 0, pending = 1, sent = 2, failed = 3 };

  // Display texts.
  engine::Ref<engine::ui::Text> carName, carPrice, carTag;
  // What the last send did, or why nothing was sent.
  engine::Ref<engine::ui::Text> status;
  // Input fields.
  engine::Ref<engine::ui::InputField> name, email, tel, msg;
  engine::Ref<engine::ui::Button> sendButton;
  // The product's web site; a car's page is webSite + "redirect/" + car id + "/".
  std::string webSite = "https://www.vellmora.cz/";
  // Status texts (scene values).
  std::string pendingText = "Sending…", sentText = "Sent. The dealer will contact you.",
              failedText = "Could not send. Please try again.", noCarText = "Select a car first.";

  // The selected variant, handed down by the selection state (nullptr: none selected).
  std::function<const Client::Models::Data::CarData*()> CurrentVariant;

  std::string currentCarName;
  std::string currentCarLink;  // taken with the car line when the form opens; empty without a car
  EmailType currentType = EmailType::none;

  void Awake() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

  void LoadMarketingForm() { LoadEmailForm(EmailType::marketing); }
  void LoadFinanceForm() { LoadEmailForm(EmailType::finances); }
  void LoadEmailForm(EmailType type);
  void SendEmailForm();

  SendState State() const { return state_; }

  // The visitor's details as typed; a message for the visitor when they cannot be sent, else empty.
  struct Details {
    std::string name, email, tel, msg;
  };
  static std::string Check(const Details& details);
  // The mail body: name, telephone, e-mail, car line and link, then the separator and the message.
  static std::string Body(const Details& details, const std::string& carLine, const std::string& link);
  // The car's page on the web site, its id written as one path segment; empty for an empty id.
  static std::string CarLink(const std::string& webSite, const std::string& carID);
  // "1 234 567 Kč" for a whole number, else empty.
  static std::string PriceText(const std::string& price);

 private:
  Details Typed() const;
  void SetState(SendState state, const std::string& text);

  SendState state_ = SendState::idle;
  Base::Networking::EventManager::CancleRequest pending_;
};
