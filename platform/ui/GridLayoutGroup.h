/*
 * Declares the settings of the grid and the overrides through which a layout pass first asks for
 * its size and then places its cells.
 */
#pragma once
// GridLayoutGroup: children in cells of one size, filled row by row or column by column.
#include "platform/core/Component.h"
#include "platform/ui/LayoutGroup.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)
 public:
  // The numeric values matter: the placing code splits them into a left/right and an upper/lower
  // part by remainder and division.
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class StartAxis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  // Columns or rows, depending on the constraint; values below 1 count as 1, and Flexible ignores
  // it.
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override;

 private:
  void SetCellsAlongAxis(int axis);
};

}  // namespace engine::ui
