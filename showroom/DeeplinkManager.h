#pragma once
// Opens the app on a car from a link "vellmoraapp://car?id=<stock id>": the link that started the
// app and every link that arrives while it runs. Anything else is logged and ignored.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class DeeplinkManager : public engine::Component {
  ENGINE_COMPONENT(DeeplinkManager)
 public:
  static inline const std::string Prefix = "vellmoraapp://car?id=";
  // A link that arrives again within this many seconds (as the launch link and as an activation)
  // is the same request and is handled once.
  static constexpr float kRepeatWindow = 2.0f;

  // Example links sent by F5 and F6.
  std::string exampleLinkF5 = Prefix + "4817011";
  std::string exampleLinkF6 = Prefix + "4817384";

  // Subscribes to activations and handles the launch link.
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void OnDeepLink(const std::string& url);

  void VisitFields(engine::Fields& f) override { f("exampleLinkF5", exampleLinkF5)("exampleLinkF6", exampleLinkF6); }

 private:
  void Handle(const std::string& url);

  engine::EventToken activation_ = 0;
  std::string lastLink_;
  float lastLinkTime_ = -1e9f;
};
