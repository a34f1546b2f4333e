/*
 * Shows and hides a panel by changing its canvas group's opacity, either with a tween (ToggleSelf)
 * or at once (ToggleInstant). Both raise the pre and post events, and Initialize subscribes the
 * page to its own events, so input blocking, layout participation and IsVisible follow from them.
 * Initialize should run once per page, since a second call would add the handlers again. The
 * remaining methods rebuild layouts or postpone an action within the frame cycle.
 */
#include "ui/Page.h"

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UITween.h"

namespace Kit::UI {

using engine::ui::CanvasGroup;
using engine::ui::LayoutElement;
using engine::ui::LayoutRebuilder;
using engine::ui::RectTransform;

namespace {

// The action is taken by value so that it lives in the coroutine's frame across the wait; a
// reference could dangle by the time it resumes.
engine::Routine AfterNextFrame(std::function<void()> action) {
  co_await engine::NextFrame{};
  if (action) action();
}

engine::Routine AtEndOfFrame(std::function<void()> action) {
  co_await engine::EndOfFrame{};
  if (action) action();
}

// Collects parents before their children: A with children B (holding D) and C gives A, B, D, C.
// Objects without a rectangle are left out, but their children are still visited.
void CollectRects(engine::GameObject* go, std::vector<RectTransform*>& out) {
  if (auto* rt = go->GetComponent<RectTransform>()) out.push_back(rt);
  for (const auto& child : go->childObjects()) CollectRects(child.get(), out);
}

LayoutElement* LayoutElementOf(CanvasGroup* g) { return g ? g->GetComponent<LayoutElement>() : nullptr; }

}  // namespace

// Fills only empty references, so parts assigned beforehand are kept and a repeated call changes
// nothing once both are set.
void Page::TakeParts() {
  if (!rectTransform) rectTransform.Reset(GetComponent<RectTransform>());
  if (!canvasGroup) canvasGroup.Reset(GetComponent<CanvasGroup>());
}

// Taken already at creation too, so that containers starting before this page can drive it.
void Page::Awake() { TakeParts(); }

void Page::Initialize() {
  TakeParts();
  // This happens before the handlers below are added, so the page's own reactions do not run for
  // it; ToggleInstant switches the input flags itself.
  if (hiddenOnStart) ToggleInstant(false);
  postShow.Add([this] { IsVisible = true; });
  // Input goes off as the hide begins, so a page that is fading out takes no more touches.
  preHide.Add([this] {
    if (!disableInteractions) return;
    if (CanvasGroup* g = canvasGroup.get()) {
      g->blocksRaycasts = false;
      g->interactable = false;
    }
  });
  preShow.Add([this] {
    CanvasGroup* g = canvasGroup.get();
    if (!g) return;
    // The page rejoins its parent's layout before it becomes visible and leaves it only in
    // postHide, so its neighbours do not shift during the fade.
    if (LayoutElement* le = LayoutElementOf(g)) le->SetIgnoreLayout(false);
    g->blocksRaycasts = true;
    g->interactable = true;
  });
  postHide.Add([this] {
    IsVisible = false;
    if (LayoutElement* le = LayoutElementOf(canvasGroup.get())) le->SetIgnoreLayout(true);
  });
}

void Page::Show() { ToggleSelf(true, nullptr); }
void Page::Hide() { ToggleSelf(false, nullptr); }
void Page::ShowInstantly() { ToggleInstant(true); }
void Page::HideInstantly() { ToggleInstant(false); }

void Page::ToggleSelf(bool state, std::function<void()> callback) {
  // A request during a fade is dropped together with its callback, unless forceFade lets it
  // replace the running tween.
  if (isFading && !forceFade) return;
  isFading = true;
  CanvasGroup* g = canvasGroup.get();
  if (!g) return;
  engine::KillTweensOf(g, false);
  engine::ui::TweenFade(g, state ? shownAlpha : hiddenAlpha, fadeTime)
      .SetEase(fadeEase)
      .SetDelay(state ? preShowDelay : preHiddenDelay)
      .OnStart([this, state] {
        // The pre event comes from the tween's start rather than from this call, so code after
        // ToggleSelf cannot count on it having run.
        if (state) preShow.Invoke();
        else preHide.Invoke();
      })
      .OnComplete([this, state, callback] {
        // Cleared before the callback, so that the callback can start the next fade without being
        // refused.
        isFading = false;
        if (callback) callback();
        if (state) postShow.Invoke();
        else postHide.Invoke();
      });
}

void Page::ToggleInstant(bool state) {
  CanvasGroup* g = canvasGroup.get();
  if (!g) return;
  g->SetAlpha(state ? shownAlpha : hiddenAlpha);
  // With disableInteractions off only the opacity changes: no event is raised, and IsVisible keeps
  // its value.
  if (!disableInteractions) return;
  if (state) {
    preShow.Invoke();
    postShow.Invoke();
  } else {
    preHide.Invoke();
    postHide.Invoke();
  }
  // The group is fetched again because event handlers have run since the first check and may have
  // removed it.
  if (CanvasGroup* group = canvasGroup.get()) {
    group->blocksRaycasts = state;
    group->interactable = state;
  }
}

void Page::RebuildImmediate() {
  if (RectTransform* rt = rectTransform.get()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void Page::RebuildImmediateRec() {
  RectTransform* rt = rectTransform.get();
  if (!rt) return;
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  std::vector<RectTransform*> rects;
  CollectRects(gameObject(), rects);
  // Children before their parents.
  for (auto it = rects.rbegin(); it != rects.rend(); ++it) LayoutRebuilder::ForceRebuildLayoutImmediate(*it);
}

void Page::RebuildMark() {
  if (RectTransform* rt = rectTransform.get()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Page::RebuildMarkRec() {
  RectTransform* rt = rectTransform.get();
  if (!rt) return;
  // The page's own layout is brought up to date now, while the whole subtree, this rectangle
  // included, is also marked for a later rebuild.
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  std::vector<RectTransform*> rects;
  CollectRects(gameObject(), rects);
  for (RectTransform* r : rects) LayoutRebuilder::MarkLayoutForRebuild(r);
}

// Every rectangle of the loaded scenes, rebuilt now (each tree once, from its topmost rectangle).
void Page::RebuildCanvas() { LayoutRebuilder::RebuildAll(); }

void Page::WaitOneFrame(std::function<void()> action) { StartRoutine(AfterNextFrame(std::move(action))); }
void Page::WaitForEndOfFrame(std::function<void()> action) { StartRoutine(AtEndOfFrame(std::move(action))); }

void Page::VisitFields(engine::Fields& f) {
  f("shownAlpha", shownAlpha)("hiddenAlpha", hiddenAlpha)("fadeTime", fadeTime)("preHiddenDelay", preHiddenDelay)(
      "preShowDelay", preShowDelay)("disableInteractions", disableInteractions)("forceFade", forceFade)(
      "fadeEase", fadeEase.ease)("hiddenOnStart", hiddenOnStart)("canvasGroup", canvasGroup)("rectTransform",
                                                                                             rectTransform);
}

}  // namespace Kit::UI
