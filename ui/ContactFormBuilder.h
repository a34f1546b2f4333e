#pragma once
// The enquiry form's panel: the car's summary, the two buttons that open the form as a general or a
// financing enquiry, the visitor's fields, the send button and the outcome line. The enquiry tab
// places it.
#include "platform/core/GameObject.h"

class ContactForm;

namespace ui {
ContactForm* BuildContactForm(engine::GameObject* parent);
}  // namespace ui
