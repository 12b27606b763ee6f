// Host.Engine's UI layout: layout groups, layout elements, size fitters and the rebuilder.
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutUtility.h"
#include "lua/BindEngine.h"

namespace tilehost::lua::detail {

using namespace tilehost::engine;

// Tells r the script names, members and help text of the layout types. Each Doc call describes the
// entry chained just before it, so a new member must go in together with its own Doc and not
// between another member and its text. Properties and fields take one string, while factories and
// static functions take two: the parameter names, then the meaning. A base that is registered here
// comes before the types that name it, as LayoutGroup does before the grid and the row and column
// groups.
void BindEngineUiLayout(Registry& r)
{
    // The one type here with a factory, so scripts can build a value to assign to a group's
    // padding. Its members are bound as plain fields, with no getter or setter in between.
    r.Class<RectOffset>("Engine.RectOffset")
        .Factory([](int left, int right, int top, int bottom) {
            // The order is left, right, top, bottom, so arguments 1, 2, 3, 4 give left 1 and
            // bottom 4. All four are int, so the compiler would not catch two of them swapped;
            // keep the order in step with the names in Doc.
            return RectOffset{left, right, top, bottom};
        })
        .Doc("left, right, top, bottom", "inner margins in whole units")
        .Field("left", &RectOffset::left)
        .Doc("the left margin")
        .Field("right", &RectOffset::right)
        .Doc("the right margin")
        .Field("top", &RectOffset::top)
        .Doc("the top margin")
        .Field("bottom", &RectOffset::bottom)
        .Doc("the bottom margin");

    // Holds what the grid and the row and column groups share, which they take up through Base.
    // The preferred sizes are bound with a getter alone because they are results of the layout;
    // LayoutElement binds the same two names with setters, since there they are inputs.
    r.Class<LayoutGroup>("Engine.LayoutGroup")
        .Base<Behaviour>()
        .Property("padding", &LayoutGroup::GetPadding, &LayoutGroup::SetPadding)
        .Doc("the margins inside the rect that children are placed within")
        .Property("childAlignment", &LayoutGroup::GetChildAlignment, &LayoutGroup::SetChildAlignment)
        .Doc("where the children sit when they do not fill the rect")
        .Property("preferredWidth", &LayoutGroup::PreferredWidth)
        .Doc("the group's preferred width as a layout element")
        .Property("preferredHeight", &LayoutGroup::PreferredHeight)
        .Doc("the group's preferred height as a layout element");

    using Corner = GridLayoutGroup::Corner;
    using Axis = GridLayoutGroup::Axis;
    using Constraint = GridLayoutGroup::Constraint;
    using G = GridLayoutGroup;
    // The three enum properties use the nested types that are registered right after this class.
    // spacing is bound here and not on LayoutGroup because a grid has two gaps, across and down,
    // where a row or column has one.
    r.Class<GridLayoutGroup>("Engine.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Property("startCorner", &G::GetStartCorner, &G::SetStartCorner)
        .Doc("the corner the first cell is in")
        .Property("startAxis", &G::GetStartAxis, &G::SetStartAxis)
        .Doc("fills a row at a time (horizontal) or a column at a time (vertical)")
        .Property("cellSize", &G::GetCellSize, &G::SetCellSize)
        .Doc("the size of every cell; negative or non-finite sizes are refused with a warning")
        .Property("spacing", &G::GetSpacing, &G::SetSpacing)
        .Doc("the gaps between cells, across and down")
        .Property("constraint", &G::GetConstraint, &G::SetConstraint)
        .Doc("as many columns or rows as fit, or a fixed count of columns or rows")
        .Property("constraintCount", &G::GetConstraintCount, &G::SetConstraintCount)
        .Doc("the fixed count of columns or rows; below 1 gives 1 with a warning");
    // The strings are what scripts spell, and each is paired by hand with its enumerator, so a new
    // enumerator stays unnamed for scripts until it is added here. constraintCount matters for the
    // two fixed modes; Flexible goes by what fits.
    r.Enum<Constraint>("Engine.GridLayoutGroup.Constraint",
                       {{"Flexible", Constraint::Flexible},
                        {"FixedColumnCount", Constraint::FixedColumnCount},
                        {"FixedRowCount", Constraint::FixedRowCount}});
    r.Enum<Axis>("Engine.GridLayoutGroup.Axis",
                 {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
    r.Enum<Corner>("Engine.GridLayoutGroup.Corner", {{"UpperLeft", Corner::UpperLeft},
                                                     {"UpperRight", Corner::UpperRight},
                                                     {"LowerLeft", Corner::LowerLeft},
                                                     {"LowerRight", Corner::LowerRight}});

    using L = HorizontalOrVerticalLayoutGroup;
    // Carries all the members of the row and column groups, so a property added here reaches both.
    // Control and force-expand are separate switches for each axis: one hands the children's size
    // to the group, the other makes children count as flexible.
    r.Class<L>("Engine.HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Property("spacing", &L::GetSpacing, &L::SetSpacing)
        .Doc("the gap between children")
        .Property("childForceExpandWidth", &L::GetChildForceExpandWidth, &L::SetChildForceExpandWidth)
        .Doc("every child counts as flexible in width")
        .Property("childForceExpandHeight", &L::GetChildForceExpandHeight, &L::SetChildForceExpandHeight)
        .Doc("every child counts as flexible in height")
        .Property("childControlWidth", &L::GetChildControlWidth, &L::SetChildControlWidth)
        .Doc("the group sets the children's widths from their layout sizes")
        .Property("childControlHeight", &L::GetChildControlHeight, &L::SetChildControlHeight)
        .Doc("the group sets the children's heights from their layout sizes")
        .Property("reverseArrangement", &L::GetReverseArrangement, &L::SetReverseArrangement)
        .Doc("places the children in reverse order");
    // Adds no members of its own; everything comes from the shared base, which has to be
    // registered above.
    r.Class<HorizontalLayoutGroup>("Engine.HorizontalLayoutGroup").Base<L>();
    r.Class<VerticalLayoutGroup>("Engine.VerticalLayoutGroup").Base<L>();

    using E = LayoutElement;
    // A negative size means no opinion, so 0 is a real request and not a way to clear one. With
    // two elements on an object, one of priority 2 with minWidth -1 and one of priority 1 with
    // minWidth 50, the width is 50, because the higher one abstains.
    r.Class<LayoutElement>("Engine.LayoutElement")
        .Base<Behaviour>()
        .Property("ignoreLayout", &E::GetIgnoreLayout, &E::SetIgnoreLayout)
        .Doc("layout groups leave this object out")
        .Property("minWidth", &E::MinWidth, &E::SetMinWidth)
        .Doc("the minimum width (negative: no opinion)")
        .Property("minHeight", &E::MinHeight, &E::SetMinHeight)
        .Doc("the minimum height (negative: no opinion)")
        .Property("preferredWidth", &E::PreferredWidth, &E::SetPreferredWidth)
        .Doc("the preferred width (negative: no opinion)")
        .Property("preferredHeight", &E::PreferredHeight, &E::SetPreferredHeight)
        .Doc("the preferred height (negative: no opinion)")
        .Property("flexibleWidth", &E::FlexibleWidth, &E::SetFlexibleWidth)
        .Doc("the share of spare width it takes (negative: no opinion)")
        .Property("flexibleHeight", &E::FlexibleHeight, &E::SetFlexibleHeight)
        .Doc("the share of spare height it takes (negative: no opinion)")
        .Property("layoutPriority", &E::LayoutPriority, &E::SetLayoutPriority)
        .Doc("among elements on one object the highest priority with an opinion wins (default 1)");

    using Fit = ContentSizeFitter::FitMode;
    // Each axis has its own mode, so a rect can keep its width while its height follows its
    // content.
    r.Class<ContentSizeFitter>("Engine.ContentSizeFitter")
        .Base<Behaviour>()
        .Property("horizontalFit", &ContentSizeFitter::GetHorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Doc("sizes the rect's width to its minimum or preferred width, or leaves it")
        .Property("verticalFit", &ContentSizeFitter::GetVerticalFit, &ContentSizeFitter::SetVerticalFit)
        .Doc("sizes the rect's height to its minimum or preferred height, or leaves it");
    r.Enum<Fit>("Engine.ContentSizeFitter.FitMode", {{"Unconstrained", Fit::Unconstrained},
                                                     {"MinSize", Fit::MinSize},
                                                     {"PreferredSize", Fit::PreferredSize}});

    // Both entries are static, so scripts call them on the class and need no instance. The marked
    // route waits for the frame's layout; use the immediate one when sizes are read back in the
    // same script step.
    r.Class<LayoutRebuilder>("Engine.LayoutRebuilder")
        .Static("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild)
        .Doc("rect", "queues the layout root of rect for this frame's layout")
        .Static("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate)
        .Doc("root", "lays root out now");
    // The axis is a plain number, 0 or 1, and not GridLayoutGroup.Axis.
    r.Class<LayoutUtility>("Engine.LayoutUtility")
        .Static("GetMinSize", &LayoutUtility::GetMinSize)
        .Doc("rect, axis", "the minimum size of rect along axis (0 horizontal, 1 vertical)")
        .Static("GetPreferredSize", &LayoutUtility::GetPreferredSize)
        .Doc("rect, axis", "the preferred size of rect along axis, never below the minimum")
        .Static("GetFlexibleSize", &LayoutUtility::GetFlexibleSize)
        .Doc("rect, axis", "the flexible size of rect along axis");
}

} // namespace tilehost::lua::detail
