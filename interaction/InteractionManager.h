#pragma once
// The interaction pipeline: a tapped interactable passes the validators and the selection check,
// then every handler registered for its type or one of its base types runs, then its own Interact.
#include <functional>
#include <vector>

#include "interaction/CustomEventHandlerDictionary.h"
#include "interaction/Interactable.h"
#include "platform/core/Event.h"

namespace Kit::Interactions {

class SelectionManager;

class InteractionManager : public engine::Component {
  ENGINE_COMPONENT(InteractionManager)
 public:
  using ValidateInteraction = std::function<bool()>;

  engine::Ref<SelectionManager> selectManager;
  CustomEventHandlerDictionary<Interactable> interactHandlers;
  // Run when a tap hits nothing interactable.
  engine::Event<> emptyHandlers;
  std::vector<ValidateInteraction> isInteractiveValidators;

  void Awake() override;

  template <typename U>
  void RegisterInteractHandler(std::function<void(U*, const engine::RaycastHit&)> handler) {
    interactHandlers.RegisterSelectHandler<U>(std::move(handler));
  }

  virtual void TryInteract(Interactable* interactable, const engine::RaycastHit& hit, bool force = false);
  void EmptyInteract();
  // Every validator runs, even after one has refused; true when all agree (or there are none).
  bool Validate() const;

 private:
  SelectionManager* Selection() const;
};

}  // namespace Kit::Interactions
