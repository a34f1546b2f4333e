/*
 * Arranges children in a grid of equal cells, in the four steps of a layout pass. The horizontal
 * input step collects the children, and the other three steps reuse that list, so it has to run
 * first. The vertical input step of a flexible grid reads the width the rectangle has by then,
 * which is why widths are settled before heights are asked for. Cell sizes are written in the
 * horizontal step, positions in the vertical one.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void GridLayoutGroup::VisitFields(Fields& f) {
  VisitBase(f);
  f("startCorner", startCorner)("startAxis", startAxis)("cellSize", cellSize)("spacing", spacing)(
      "constraint", constraint)("constraintCount", constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount);
  int minColumns = 0, preferredColumns = 0;
  // A fixed column count needs no look at the children. With fixed rows the columns follow from
  // the count: 7 children in 3 rows give ceil(2.333 - 0.001) = 3, and 6 give 2. The small
  // subtraction keeps a rounding error in an exact division from adding a column.
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = n;
  } else if (constraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
  } else {
    minColumns = 1;
    // A flexible grid prefers to be about square: 7 children ask for ceil(2.65) = 3 columns, while
    // its minimum stays at one.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  float ph = static_cast<float>(padding.horizontal());
  SetLayoutInputForAxis(ph + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        ph + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount);
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = n;
  } else {
    float width = rectTransform()->size().x;
    // One spacing is added to the width because a row of n cells has only n - 1 gaps. A width of
    // 340 with padding 20, cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
    int cellCountX = std::max(
        1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                       (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
  }
  float minSpace =
      static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  int count = static_cast<int>(rectChildren_.size());
  if (axis == 0) {
    // Sizes first; positions are set in the vertical pass, when both axes are known.
    for (RectTransform* rt : rectChildren_) {
      rt->SetAnchors({0, 1}, {0, 1});
      rt->SetSizeDelta(cellSize);
    }
    return;
  }
  Vector2 size = rectTransform()->size();
  int cellCountX = 1, cellCountY = 1;
  int n = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = n;
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = n;
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX = cellSize.x + spacing.x <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor(
                                       (size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                       (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor(
                                       (size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) /
                                       (cellSize.y + spacing.y))));
  }
  // Relies on the numbering of Corner: the remainder by 2 tells right from left and the quotient
  // tells lower from upper, so LowerRight (3) gives 1 and 1.
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int cellsPerMainAxis, actualCellCountX, actualCellCountY;
  if (startAxis == StartAxis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
    actualCellCountY = std::clamp(cellCountY, 1, std::max(1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis));
  } else {
    cellsPerMainAxis = cellCountY;
    actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
    actualCellCountX = std::clamp(cellCountX, 1, std::max(1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis));
  }
  Vector2 required{
      static_cast<float>(actualCellCountX) * cellSize.x + static_cast<float>(actualCellCountX - 1) * spacing.x,
      static_cast<float>(actualCellCountY) * cellSize.y + static_cast<float>(actualCellCountY - 1) * spacing.y};
  Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < count; ++i) {
    int posX, posY;
    if (startAxis == StartAxis::Horizontal) {
      posX = i % cellsPerMainAxis;
      posY = i / cellsPerMainAxis;
    } else {
      posX = i / cellsPerMainAxis;
      posY = i % cellsPerMainAxis;
    }
    // Mirrors the index within the columns really used. With 3 columns and a right-hand corner,
    // child 0 lands in column 2 and child 2 in column 0.
    if (cornerX == 1) posX = actualCellCountX - 1 - posX;
    if (cornerY == 1) posY = actualCellCountY - 1 - posY;
    RectTransform* rt = rectChildren_[static_cast<size_t>(i)];
    SetChildAlongAxis(rt, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x);
    SetChildAlongAxis(rt, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y);
  }
}

}  // namespace engine::ui
