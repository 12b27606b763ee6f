/*
 * Lays children out in equal cells and reports the size such a grid needs. The horizontal input
 * pass collects the children through the base class and works out column counts; the vertical
 * input pass derives rows from the same list and, when flexible, from the rect's current width.
 * SetCellsAlongAxis then sizes the cells in the horizontal pass and positions them on both axes in
 * the vertical pass. The passes therefore depend on running in that order, with the width settled
 * before the vertical input is computed.
 */
#include "engine/ui/layout/GridLayoutGroup.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tilehost::engine {

void GridLayoutGroup::SetStartCorner(Corner corner)
{
    m_startCorner = corner;
    SetDirty();
}

void GridLayoutGroup::SetStartAxis(Axis axis)
{
    m_startAxis = axis;
    SetDirty();
}

void GridLayoutGroup::SetCellSize(Vector2 size)
{
    // Written as !(x >= 0) so that NaN, which fails every comparison, is refused along with
    // negatives; isfinite also turns away infinity.
    if (!(size.x >= 0) || !(size.y >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        LogWarning("GridLayoutGroup '" + Name() +
                   "': cellSize must be finite and not negative; the value is ignored");
        return;
    }
    m_cellSize = size;
    SetDirty();
}

void GridLayoutGroup::SetSpacing(Vector2 spacing)
{
    // Negative spacing is accepted and makes cells overlap, which is why the code that counts
    // fitting cells has to handle a step of zero or less.
    if (!std::isfinite(spacing.x) || !std::isfinite(spacing.y)) {
        LogWarning("GridLayoutGroup '" + Name() + "': spacing must be finite; the value is ignored");
        return;
    }
    m_spacing = spacing;
    SetDirty();
}

void GridLayoutGroup::SetConstraint(Constraint constraint)
{
    m_constraint = constraint;
    SetDirty();
}

void GridLayoutGroup::SetConstraintCount(int count)
{
    // A count of at least 1 keeps the divisions by m_constraintCount away from zero.
    if (count < 1) {
        LogWarning("GridLayoutGroup '" + Name() + "': constraintCount " + std::to_string(count) +
                   " is raised to 1");
        count = 1;
    }
    m_constraintCount = count;
    SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base call refills RectChildren, so it must come before the count is read.
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(RectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_constraintCount;
    } else if (m_constraint == Constraint::FixedRowCount) {
        // Rounds up to whole columns: 7 children in 3 rows give 2.33, so 3 columns. The small
        // subtraction keeps a float quotient a hair above a whole number from adding a column.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(n / static_cast<float>(m_constraintCount) - 0.001f));
    } else {
        // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children
        // have a root of about 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    const float padding = static_cast<float>(GetPadding().horizontal());
    // Each column brings one gap, and the last gap is taken off again: 3 columns of 100 with
    // spacing 10 give 330 - 10 = 320, plus padding. Minimum and preferred differ only when the
    // grid is flexible.
    SetLayoutInputForAxis(
        padding + (m_cellSize.x + m_spacing.x) * static_cast<float>(minColumns) - m_spacing.x,
        padding + (m_cellSize.x + m_spacing.x) * static_cast<float>(preferredColumns) - m_spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int n = static_cast<int>(RectChildren().size());
    int minRows = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(m_constraintCount) - 0.001f));
    } else if (m_constraint == Constraint::FixedRowCount) {
        minRows = m_constraintCount;
    } else {
        // Reads the width the rect has now, so the horizontal layout must already be applied. The
        // extra spacing makes up for the last cell having no gap after it: width 320 without
        // padding, cells of 100 and spacing 10 give 330 / 110 = 3 per row, so 7 children need 3
        // rows. With a step of zero or less, all children count as one row.
        const float width = GetRectTransform().GetRect().width;
        const float step = m_cellSize.x + m_spacing.x;
        const int perRow =
            step <= 0
                ? INT_MAX
                : std::max(
                      1, static_cast<int>(std::floor(
                             (width - static_cast<float>(GetPadding().horizontal()) + m_spacing.x + 0.001f) /
                             step)));
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(perRow)));
    }
    const float min = static_cast<float>(GetPadding().vertical()) +
                      (m_cellSize.y + m_spacing.y) * static_cast<float>(minRows) - m_spacing.y;
    SetLayoutInputForAxis(min, min, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis)
{
    const auto& children = RectChildren();
    const int n = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes only; positions need both axes and are set in the vertical pass.
        for (RectTransform* child : children) {
            // Claims position as well as size here, although the position is written later by
            // SetChildAlongAxis.
            m_tracker.Add(this, *child,
                          DrivenProperties::Anchors | DrivenProperties::AnchoredPosition |
                              DrivenProperties::SizeDelta);
            child->SetAnchorMin({0, 1});
            child->SetAnchorMax({0, 1});
            child->SetSizeDelta(m_cellSize);
        }
        return;
    }
    const Rect rect = GetRectTransform().GetRect();
    const RectOffset padding = GetPadding();
    auto fitting = [](float space, float cell, float gap) {
        // INT_MAX stands for no limit; the clamps below cut it down to what the children need.
        // Otherwise at least one cell counts as fitting, however small the space.
        if (cell + gap <= 0) return INT_MAX;
        return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
    };
    int countX = 1, countY = 1;
    if (m_constraint == Constraint::FixedColumnCount) {
        countX = m_constraintCount;
        // Integer division rounded up: 5 children in 2 columns give 2 + 1 = 3 rows.
        if (n > countX) countY = n / countX + (n % countX > 0 ? 1 : 0);
    } else if (m_constraint == Constraint::FixedRowCount) {
        countY = m_constraintCount;
        if (n > countY) countX = n / countY + (n % countY > 0 ? 1 : 0);
    } else {
        countX = fitting(rect.width - static_cast<float>(padding.horizontal()), m_cellSize.x, m_spacing.x);
        countY = fitting(rect.height - static_cast<float>(padding.vertical()), m_cellSize.y, m_spacing.y);
    }
    // The corner's value packs two flags, the remainder for right and the quotient for lower:
    // LowerLeft is 2, so cornerX is 0 and cornerY is 1.
    const int cornerX = static_cast<int>(m_startCorner) % 2;
    const int cornerY = static_cast<int>(m_startCorner) / 2;
    int perMainAxis, actualX, actualY;
    const int atLeastOne = std::max(1, n);
    if (m_startAxis == Axis::Horizontal) {
        perMainAxis = countX;
        actualX = std::clamp(countX, 1, atLeastOne);
        // Counts the rows in use rather than those that would fit, so alignment applies to the
        // occupied block: with room for 3 columns and 10 rows, 7 children give actualY 3.
        actualY = std::clamp(countY, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis))));
    } else {
        perMainAxis = countY;
        actualY = std::clamp(countY, 1, atLeastOne);
        actualX = std::clamp(countX, 1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis))));
    }
    actualY = std::max(actualY, 1);
    actualX = std::max(actualX, 1);
    const Vector2 required{
        static_cast<float>(actualX) * m_cellSize.x + static_cast<float>(actualX - 1) * m_spacing.x,
        static_cast<float>(actualY) * m_cellSize.y + static_cast<float>(actualY - 1) * m_spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (m_startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index within the columns in use: starting from the right with 3 columns, the
        // first child goes to column 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform& child = *children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (m_cellSize.x + m_spacing.x) * static_cast<float>(x),
                          m_cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (m_cellSize.y + m_spacing.y) * static_cast<float>(y),
                          m_cellSize.y);
    }
}

} // namespace tilehost::engine
