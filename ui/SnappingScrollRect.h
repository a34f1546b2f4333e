#pragma once
// A scroll view that lays its pages out itself and snaps to whole pages: a fast flick moves to the
// neighbouring page, a slow drag settles on the page nearest to where the content was released.
// Optional dots show the current page, and the current page may be enlarged.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

// Raised with a page index.
class PageChangedevent : public engine::Event<int> {};

namespace Kit::UI {

using PageChangedevent = ::PageChangedevent;

class SnappingScrollRect : public engine::Component,
                           public engine::ui::IBeginDragHandler,
                           public engine::ui::IDragHandler,
                           public engine::ui::IEndDragHandler {
  ENGINE_COMPONENT(SnappingScrollRect)
 public:
  // Raised with the target page of every animated move.
  PageChangedevent pageSelectionChanged;
  float xOffsetRatio_4_3 = 0;
  float xOffsetRatio_16_9 = 0;
  bool zooming = false;
  float selectedImgScaling = 1.5f;
  float selectedImgScalingTime = 1.5f;
  int startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  int fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;
  engine::Ref<engine::ui::Button> prevButton;
  engine::Ref<engine::ui::Button> nextButton;
  std::shared_ptr<engine::Texture2D> unselectedPage;
  std::shared_ptr<engine::Texture2D> selectedPage;
  engine::Ref<engine::Transform> pageSelectionIcons;

  // A negative start page keeps startingPage.
  void Init(int _startPage);
  void Initialize() { Init(-1); }
  void OnContentAdded() { LerpToPage(0); }
  void NextScreen();
  void PreviousScreen();
  void LerpToPage(int page);
  int CurrentPage() const { return _currentPage; }
  int PageCount() const { return _pageCount; }
  bool IsMoving() const { return _lerp; }
  const std::vector<engine::Vector2>& PagePositions() const { return _pagePositions; }
  int customXOffset() const { return _customXOffset; }

  void Start() override { Initialize(); }
  void Update() override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void VisitFields(engine::Fields& f) override;

 private:
  void SetPageLayout();
  void SetPage(int page);
  int GetNearestPage() const;
  void InitPageSelection();
  void SetPageSelection(int page);
  void ScalePage(int page, float scale, float duration);
  engine::Vector2 ContentPosition() const;

  int _fastSwipeThresholdMaxLimit = 0;
  engine::Ref<engine::ui::ScrollRect> _scrollRectComponent;
  engine::Ref<engine::ui::RectTransform> _scrollRectRect;
  engine::Ref<engine::ui::RectTransform> _container;
  bool _horizontal = true;
  int _customXOffset = 0;
  int _pageCount = 0;
  int _currentPage = -1;
  bool _lerp = false;
  engine::Vector2 _lerpTo;
  std::vector<engine::Vector2> _pagePositions;
  // Child index of each snap position (inactive children have none).
  std::vector<int> _pageChildren;
  bool _dragging = false;
  float _timeStamp = 0;
  engine::Vector2 _startPosition;
  bool _showPageSelection = false;
  int _previousPageSelectionIndex = -1;
  std::vector<engine::Ref<engine::ui::Image>> _pageSelectionImages;
};

}  // namespace Kit::UI
