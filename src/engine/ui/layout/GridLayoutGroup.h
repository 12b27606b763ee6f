#pragma once
// Children in a grid of equal cells: `cellSize` each, `spacing` apart, filled from
// `startCorner` along `startAxis` (a row at a time for horizontal, a column at a time for
// vertical), with as many columns (or rows) as fit the rect, or a fixed count of columns or rows.
#include "engine/ui/layout/LayoutGroup.h"

namespace tilehost::engine {

class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner GetStartCorner() const { return m_startCorner; }
    void SetStartCorner(Corner corner);
    Axis GetStartAxis() const { return m_startAxis; }
    void SetStartAxis(Axis axis);
    Vector2 GetCellSize() const { return m_cellSize; }
    void SetCellSize(Vector2 size); // negative or non-finite sizes are refused with a warning
    Vector2 GetSpacing() const { return m_spacing; }
    void SetSpacing(Vector2 spacing);
    Constraint GetConstraint() const { return m_constraint; }
    void SetConstraint(Constraint constraint);
    int GetConstraintCount() const { return m_constraintCount; }
    void SetConstraintCount(int count); // below 1: 1, with a warning

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

  private:
    void SetCellsAlongAxis(int axis);

    Corner m_startCorner = Corner::UpperLeft;
    Axis m_startAxis = Axis::Horizontal;
    Vector2 m_cellSize{100, 100};
    Vector2 m_spacing;
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
};

} // namespace tilehost::engine
