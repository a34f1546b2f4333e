#include "interaction/InteractionScene.h"

namespace Kit::Interactions {

void BuildInteractionScene() {}

}  // namespace Kit::Interactions
