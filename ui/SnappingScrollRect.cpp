/*
 * Places the children of a scroll view's content one page apart and keeps, for every active one,
 * the content position that shows it. Init finds the components, builds that table, jumps to the
 * start page and binds the dots and buttons. Later moves go through LerpToPage, which picks a
 * target that Update glides to frame by frame. The drag handlers stop a running glide, keep the
 * dots up to date and choose the next target on release. Page numbers index the table of
 * positions, not the content's children.
 */
#include "ui/SnappingScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"
#include "ui/FrameRate.h"

namespace Kit::UI {

using engine::Vector2;
using engine::ui::Image;
using engine::ui::RectTransform;

void SnappingScrollRect::Init(int _startPage) {
  // Turned on again first, since an earlier Init that found no pages switched the component off.
  SetEnabled(true);
  // The gap between pages follows the screen's shape from 4:3 to 16:9. A screen without height
  // (a minimised window) keeps the gap it had.
  if (engine::Screen::height > 0) {
    const float aspect = static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height);
    // 0 at 4:3, 1 at 16:9, clamped outside. A 1400 x 900 screen gives t of about 0.5, so offsets
    // of 100 and 200 make a gap of about 150.
    const float t = engine::Mathf::Clamp01((aspect - 4.0f / 3.0f) / (16.0f / 9.0f - 4.0f / 3.0f));
    _customXOffset = static_cast<int>(xOffsetRatio_4_3 + t * (xOffsetRatio_16_9 - xOffsetRatio_4_3));
  }

  _scrollRectComponent.Reset(GetComponent<engine::ui::ScrollRect>());
  _scrollRectRect.Reset(GetComponent<RectTransform>());
  engine::ui::ScrollRect* scroll = _scrollRectComponent.get();
  _container = scroll ? scroll->content : engine::Ref<RectTransform>();
  _pageCount = _container ? _container->transform()->childCount() : 0;
  if (_pageCount == 0) SetEnabled(false);

  if (scroll && scroll->horizontal && !scroll->vertical) {
    _horizontal = true;
  } else if (scroll && !scroll->horizontal && scroll->vertical) {
    _horizontal = false;
  } else {
    engine::Log::Warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _horizontal = true;
  }

  if (_startPage >= 0 && _pageCount > 0) {
    startingPage = _startPage;
    if (startingPage != _currentPage && _currentPage < _pageCount) {
      if (_currentPage >= 0) {
        // Puts the enlarged page of an earlier Init back at once. It needs the child indices of
        // the old layout, so it must come before SetPageLayout clears them.
        ScalePage(_currentPage, 1, 0);
      } else if (zooming) {
        ScalePage(startingPage, selectedImgScaling, selectedImgScalingTime);
      }
    }
  }

  // The order matters: a glide to an old position is dropped, the layout fills the positions
  // SetPage reads, and the dots are collected before one is marked.
  _lerp = false;
  SetPageLayout();
  SetPage(startingPage);
  InitPageSelection();
  SetPageSelection(startingPage);

  if (nextButton) {
    // Without this a second Init would leave two handlers and one click would move two pages. It
    // also removes listeners added elsewhere.
    nextButton->onClick.RemoveAllListeners();
    nextButton->onClick.AddListener([this] { NextScreen(); });
  }
  if (prevButton) {
    prevButton->onClick.RemoveAllListeners();
    prevButton->onClick.AddListener([this] { PreviousScreen(); });
  }
}

// Example: 3 pages of width 400 with gap 20 make a content 1240 wide, the pages sit at -420, 0 and
// 420, and the snap positions are 420, 0 and -420. Vertical pages have no gap and run from top to
// bottom.
void SnappingScrollRect::SetPageLayout() {
  _pagePositions.clear();
  _pageChildren.clear();
  RectTransform* own = _scrollRectRect.get();
  RectTransform* content = _container.get();
  if (!own || !content) return;
  const int w = static_cast<int>(own->rect().width);
  const int h = static_cast<int>(own->rect().height);
  const int n = _pageCount;
  const int g = _customXOffset;
  if (_horizontal) {
    const int d = n * w + (n - 1) * g;
    content->SetSizeDelta({static_cast<float>(d), 0});
    content->SetAnchoredPosition({static_cast<float>(d / 2), 0});
    _fastSwipeThresholdMaxLimit = w;
  } else {
    content->SetSizeDelta({0, static_cast<float>(n * h)});
    content->SetAnchoredPosition({0, static_cast<float>(n * h / 2)});
    _fastSwipeThresholdMaxLimit = h;
  }
  for (int i = 0; i < n; ++i) {
    engine::Transform* child = content->transform()->GetChild(i);
    // An inactive child gets no snap position, but its slot stays empty in the row because places
    // are counted by child index.
    if (!child || !child->gameObject()->activeSelf()) continue;
    Vector2 at;
    if (_horizontal) {
      const int d = n * w + (n - 1) * g;
      // One page width and gap apart, the row centred on the content.
      at = {static_cast<float>(w / 2 + i * (w + g) - d / 2), 0};
    } else {
      at = {0, static_cast<float>(n * h / 2 - h / 2 - i * h)};
    }
    if (auto* rt = child->gameObject()->GetComponent<RectTransform>()) rt->SetAnchoredPosition(at);
    // To show a page the content moves the opposite way, hence the sign.
    _pagePositions.push_back(-at);
    _pageChildren.push_back(i);
  }
}

// Jumps without a glide and without raising pageSelectionChanged.
void SnappingScrollRect::SetPage(int page) {
  if (_pagePositions.empty()) return;
  page = std::clamp(page, 0, static_cast<int>(_pagePositions.size()) - 1);
  if (RectTransform* content = _container.get())
    content->SetAnchoredPosition(_pagePositions[static_cast<size_t>(page)]);
  _currentPage = page;
}

// Out-of-range pages are clamped, so going on from the last page glides back to that same page and
// still raises the event.
void SnappingScrollRect::LerpToPage(int page) {
  // Without pages there is nowhere to go (and no page to announce).
  if (_pagePositions.empty()) return;
  if (zooming && _currentPage >= 0) ScalePage(_currentPage, 1, selectedImgScalingTime);
  page = std::clamp(page, 0, static_cast<int>(_pagePositions.size()) - 1);
  // Raised before _currentPage changes: a listener that asks CurrentPage() still gets the page
  // being left.
  pageSelectionChanged.Invoke(page);
  _lerpTo = _pagePositions[static_cast<size_t>(page)];
  _lerp = true;
  _currentPage = page;
  // When the target is the page just told to shrink, ScalePage kills that tween and the page grows
  // again.
  if (zooming) ScalePage(page, selectedImgScaling, selectedImgScalingTime);
}

void SnappingScrollRect::NextScreen() {
  engine::Log::Info("current page: " + std::to_string(_currentPage) +
                    ", next index: " + std::to_string(_currentPage + 1));
  LerpToPage(_currentPage + 1);
}

void SnappingScrollRect::PreviousScreen() { LerpToPage(_currentPage - 1); }

Vector2 SnappingScrollRect::ContentPosition() const {
  RectTransform* content = _container.get();
  return content ? content->anchoredPosition() : Vector2{};
}

// Squared distances are enough for comparing. On a tie the lower page wins.
int SnappingScrollRect::GetNearestPage() const {
  if (_pagePositions.empty()) return _currentPage;
  const Vector2 at = ContentPosition();
  int best = 0;
  float bestDistance = (_pagePositions[0] - at).sqrMagnitude();
  for (size_t i = 1; i < _pagePositions.size(); ++i) {
    const float d = (_pagePositions[i] - at).sqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void SnappingScrollRect::Update() {
  if (!_lerp) return;
  RectTransform* content = _container.get();
  engine::ui::ScrollRect* scroll = _scrollRectComponent.get();
  if (!content) {
    _lerp = false;
    return;
  }
  // The scroll view's own momentum would otherwise pull against the glide.
  if (scroll) scroll->StopMovement();
  const float k = PerSecondFactor(decelerationRate, engine::Time::unscaledDeltaTime);
  content->SetAnchoredPosition(Vector2::Lerp(content->anchoredPosition(), _lerpTo, k));
  // Moving by a fraction of the remaining way never quite arrives, so the last 0.2 units are
  // jumped and the glide ends.
  if ((content->anchoredPosition() - _lerpTo).magnitude() < 0.2f) {
    engine::Log::Info("DRAG END");
    content->SetAnchoredPosition(_lerpTo);
    _lerp = false;
    if (scroll) scroll->StopMovement();
  }
  SetPageSelection(GetNearestPage());
}

// The start of the swipe is not taken here: clearing _dragging makes the first OnDrag record time
// and position.
void SnappingScrollRect::OnBeginDrag(engine::ui::PointerEventData&) {
  _lerp = false;
  _dragging = false;
}

void SnappingScrollRect::OnDrag(engine::ui::PointerEventData&) {
  if (!_dragging) {
    _dragging = true;
    _timeStamp = engine::Time::unscaledTime;
    _startPosition = ContentPosition();
  } else {
    SetPageSelection(GetNearestPage());
  }
}

// A flick is shorter than fastSwipeThresholdTime and travels more than the threshold distance but
// less than a page. With the defaults, moving the content from 0 to -150 in 0.2 s on pages 400
// wide gives d = 150 and the next page. Anything else settles on the nearest page.
void SnappingScrollRect::OnEndDrag(engine::ui::PointerEventData&) {
  const Vector2 at = ContentPosition();
  // Positive means forward in both directions: content moves left for the next horizontal page and
  // up for the next vertical one.
  const float d = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
  const float travel = std::fabs(d);
  if (engine::Time::unscaledTime - _timeStamp < fastSwipeThresholdTime &&
      travel > static_cast<float>(fastSwipeThresholdDistance) &&
      travel < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
    if (d > 0) NextScreen();
    else PreviousScreen();
  } else {
    LerpToPage(GetNearestPage());
  }
  _dragging = false;
}

void SnappingScrollRect::InitPageSelection() {
  _showPageSelection = false;
  // A new set of dots starts with none marked.
  _previousPageSelectionIndex = -1;
  _pageSelectionImages.clear();
  if (!unselectedPage || !selectedPage) return;
  engine::Transform* icons = pageSelectionIcons.get();
  // Dots are matched to pages by index, so their number must equal the child count, inactive
  // children included.
  if (!icons || icons->childCount() != _pageCount) {
    engine::Log::Info("Different count of pages and selection icons - will not show page selection");
    return;
  }
  _showPageSelection = true;
  for (int i = 0; i < _pageCount; ++i) {
    Image* image = icons->GetChild(i)->gameObject()->GetComponent<Image>();
    if (!image)
      engine::Log::Info("Page selection icon at position " + std::to_string(i) + " is missing Image component");
    // An icon without an Image still takes its place in the list, which keeps later dots aligned
    // with their pages.
    _pageSelectionImages.emplace_back(image);
  }
}

// Called on every frame of a glide or drag, so an unchanged page returns early.
void SnappingScrollRect::SetPageSelection(int page) {
  if (!_showPageSelection || page == _previousPageSelectionIndex) return;
  auto mark = [this](int i, const std::shared_ptr<engine::Texture2D>& sprite) {
    if (i < 0 || i >= static_cast<int>(_pageSelectionImages.size())) return;
    if (Image* image = _pageSelectionImages[static_cast<size_t>(i)].get()) {
      image->SetSprite(sprite);
      image->SetNativeSize();
    }
  };
  // Before the first mark the previous index is -1, which the range check in mark skips.
  mark(_previousPageSelectionIndex, unselectedPage);
  mark(page, selectedPage);
  _previousPageSelectionIndex = page;
}

// Translates a page number to a child index through _pageChildren, which differ once a child is
// inactive.
void SnappingScrollRect::ScalePage(int page, float scale, float duration) {
  if (page < 0 || page >= static_cast<int>(_pageChildren.size()) || !_container) return;
  engine::Transform* child = _container->transform()->GetChild(_pageChildren[static_cast<size_t>(page)]);
  if (!child) return;
  // A tween still running would keep changing the scale against the new one.
  engine::KillTweensOf(child, false);
  if (duration <= 0) child->SetLocalScale(engine::Vector3::one() * scale);
  else engine::TweenScale(child, scale, duration);
}

// Lists the settings but not the running state, which Init and the drag handlers set up.
void SnappingScrollRect::VisitFields(engine::Fields& f) {
  f("xOffsetRatio_4_3", xOffsetRatio_4_3)("xOffsetRatio_16_9", xOffsetRatio_16_9)("zooming", zooming)(
      "selectedImgScaling", selectedImgScaling)("selectedImgScalingTime", selectedImgScalingTime)(
      "startingPage", startingPage)("fastSwipeThresholdTime", fastSwipeThresholdTime)(
      "fastSwipeThresholdDistance", fastSwipeThresholdDistance)("decelerationRate", decelerationRate)(
      "prevButton", prevButton)("nextButton", nextButton)("unselectedPage", unselectedPage)(
      "selectedPage", selectedPage)("pageSelectionIcons", pageSelectionIcons);
}

}  // namespace Kit::UI
