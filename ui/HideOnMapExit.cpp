/*
 * Hides the page at once when the OnMapExit stage runs, through a callback registered in Start and
 * removed by its token in OnDestroy.
 */
#include "ui/HideOnMapExit.h"

#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Kit::UI {

using Stages = Base::InitManager<Client::Stage>;

void HideOnMapExit::Start() {
  engine::Ref<HideOnMapExit> self(this);
  token_ = Stages::AddFunction(
      [self] {
        if (!self) return;
        Page* p = self->page.get();
        // A page part-way through a fade is handled too, even if IsVisible is false.
        if (!p || !(p->IsVisible || p->isFading)) return;
        // A fade under way would bring it back: it is stopped first.
        if (engine::ui::CanvasGroup* g = p->canvasGroup.get()) engine::KillTweensOf(g, false);
        p->isFading = false;
        p->HideInstantly();
      },
      Client::Stage::OnMapExit);
}

void HideOnMapExit::OnDestroy() { Stages::RemoveFunction(token_, Client::Stage::OnMapExit); }

}  // namespace Kit::UI
