#pragma once
// The full-screen cover for transitions: it fades in, runs the events of the place that asked for
// it behind the cover, and fades out again. The tutorial page shows once per installation.
#include "platform/core/Event.h"
#include "ui/Page.h"

namespace Kit::UI {

class FadeScreen;

class FadeScreenController : public Page {
  ENGINE_COMPONENT(FadeScreenController)
 public:
  // Ignored while the cover fades. Without an origin the cover still fades in and out, and no
  // events run.
  void Fade(FadeScreen* origin);
  void Initialize() override;

 private:
  engine::Ref<FadeScreen> origin_;
};

class FadeScreen : public engine::Component {
  ENGINE_COMPONENT(FadeScreen)
 public:
  engine::Event<> events;
  engine::Ref<FadeScreenController> fadeScreenController;
  void Fade();
  void VisitFields(engine::Fields& f) override { f("fadeScreenController", fadeScreenController); }
};

class TutorialPage : public Page {
  ENGINE_COMPONENT(TutorialPage)
 public:
  static inline const std::string FlagKey = "TutorialFlag";
  // Shows the page only the first time ever.
  void Show() override;
};

}  // namespace Kit::UI
