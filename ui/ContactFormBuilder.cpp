/*
 * Builds the enquiry panel and wires it to its ContactForm. Rows are placed by fractions of the
 * panel, from the car's name at the top to the status line at the bottom, and the widgets the form
 * reads or writes are stored in its references. The marketing and finance buttons load the form,
 * and the send button sends it. Nothing here loads the form, so its type stays none and Send does
 * nothing until one of the two buttons is pressed or a caller loads it.
 */
#include "ui/ContactFormBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/ContactForm.h"
#include "ui/LocalizationText.h"
#include "ui/UIManager.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

// A row of the panel between two heights given as fractions of it (0 at the bottom).
RectTransform* Row(const std::string& name, GameObject* parent, float bottom, float top, float left = 0.06f,
                   float right = 0.94f) {
  // With both offsets zero the row scales with the panel: on a panel 1000 units high, 0.90 to 0.97
  // gives the car's name 70 units.
  RectTransform* rt = Node(name, parent);
  rt->Set({left, bottom}, {right, top}, {0, 0}, {0, 0});
  return rt;
}

Text* Label(RectTransform* rt, int size, TextAnchor anchor = TextAnchor::MiddleLeft) {
  Text* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(size);
  text->SetAlignment(anchor);
  // A label takes no pointer hits, so a press on it reaches the field or button behind.
  text->raycastTarget = false;
  return text;
}

InputField* Field(const std::string& name, GameObject* parent, float bottom, float top, const std::string& hintKey,
                  InputField::ContentType type, int limit, bool multiLine = false) {
  RectTransform* rt = Row(name, parent, bottom, top);
  Image* back = Fill(rt, {1, 1, 1, 0.12f});
  auto* field = rt->gameObject()->AddComponent<InputField>();
  field->targetGraphic.Reset(back);
  field->contentType = type;
  // This limit curbs the typing; Check applies the same constant to bytes, so text within the
  // limit can still be refused.
  field->characterLimit = limit;
  // Single-line fields take Enter as submit but keep a pasted line break, so the form refuses it
  // openly rather than sending a text the visitor did not see.
  field->lineType = multiLine ? InputField::LineType::MultiLineNewline : InputField::LineType::MultiLineSubmit;
  RectTransform* textRt = Stretched("Text", rt->gameObject());
  textRt->Set({0, 0}, {1, 1}, {0, 0}, {-32, -16});
  field->textComponent.Reset(Label(textRt, 34, multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft));
  RectTransform* hintRt = Stretched("Placeholder", rt->gameObject());
  // The hint gets the same rectangle, size and alignment as the typed text, so the text appears
  // where the hint stood.
  hintRt->Set({0, 0}, {1, 1}, {0, 0}, {-32, -16});
  Text* placeholder =
      Kit::UI::AddLocalizedText(hintRt->gameObject(), hintKey, 34,
                                multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft, {1, 1, 1, 0.4f})
          ->text.get();
  placeholder->raycastTarget = false;
  field->placeholder.Reset(placeholder);
  return field;
}

Button* MakeButton(const std::string& name, GameObject* parent, float bottom, float top, float left, float right,
                   const std::string& captionKey, Color color) {
  RectTransform* rt = Row(name, parent, bottom, top, left, right);
  Image* back = Fill(rt, color);
  auto* button = rt->gameObject()->AddComponent<Button>();
  button->targetGraphic.Reset(back);
  Kit::UI::AddLocalizedText(Stretched("Caption", rt->gameObject())->gameObject(), captionKey, 36,
                            TextAnchor::MiddleCenter, Color::white())
      ->text->raycastTarget = false;
  return button;
}

}  // namespace

ContactForm* BuildContactForm(GameObject* parent) {
  RectTransform* panel = Stretched("ContactForm", parent);
  Fill(panel, {0.08f, 0.09f, 0.11f, 0.92f});
  // CurrentVariant is left unset here; until it is set, loading the form finds no car and sending
  // shows noCarText.
  auto* form = panel->gameObject()->AddComponent<ContactForm>();
  form->webSite = UIManager::ProductWebsite;  // the deployment's setting
  GameObject* go = panel->gameObject();

  form->carName.Reset(Label(Row("CarName", go, 0.90f, 0.97f), 44));
  form->carPrice.Reset(Label(Row("CarPrice", go, 0.85f, 0.90f), 38));
  form->carTag.Reset(Label(Row("CarTag", go, 0.81f, 0.85f), 30));

  Button* marketing =
      MakeButton("Marketing", go, 0.73f, 0.79f, 0.06f, 0.49f, "contact_marketing", {0.2f, 0.3f, 0.45f, 1});
  Button* finances = MakeButton("Finances", go, 0.73f, 0.79f, 0.51f, 0.94f, "contact_finances", {0.2f, 0.3f, 0.45f, 1});
  // The listeners keep a plain pointer to the form, which relies on the buttons, children of the
  // form's own object, not outliving it.
  marketing->onClick.AddListener([form] { form->LoadMarketingForm(); });
  finances->onClick.AddListener([form] { form->LoadFinanceForm(); });

  form->name.Reset(
      Field("Name", go, 0.64f, 0.71f, "contact_name", InputField::ContentType::Name, ContactForm::MaxName));
  form->email.Reset(
      Field("Email", go, 0.55f, 0.62f, "contact_email", InputField::ContentType::EmailAddress, ContactForm::MaxEmail));
  form->tel.Reset(
      Field("Tel", go, 0.46f, 0.53f, "contact_phone", InputField::ContentType::Standard, ContactForm::MaxTel));
  // The message is the one multi-line field, matching Check, which allows line breaks only there.
  form->msg.Reset(Field("Message", go, 0.20f, 0.44f, "contact_message", InputField::ContentType::Standard,
                        ContactForm::MaxMessage, true));

  form->sendButton.Reset(MakeButton("Send", go, 0.11f, 0.18f, 0.06f, 0.94f, "contact_send", {0.15f, 0.55f, 0.3f, 1}));
  form->sendButton->onClick.AddListener([form] { form->SendEmailForm(); });
  form->status.Reset(Label(Row("Status", go, 0.04f, 0.10f), 30, TextAnchor::MiddleCenter));
  return form;
}

}  // namespace ui
