// Host.Engine's UI layout: layout groups, layout elements, size fitters and the rebuilder.
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutUtility.h"
#include "lua/BindEngine.h"

namespace tilehost::lua::detail {

using namespace tilehost::engine;

void BindEngineUiLayout(Registry& r)
{
    r.Class<RectOffset>("Engine.RectOffset")
        .Factory([](int left, int right, int top, int bottom) {
            return RectOffset{left, right, top, bottom};
        })
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);

    r.Class<LayoutGroup>("Engine.LayoutGroup")
        .Base<Behaviour>()
        .Property("padding", &LayoutGroup::GetPadding, &LayoutGroup::SetPadding)
        .Property("childAlignment", &LayoutGroup::GetChildAlignment, &LayoutGroup::SetChildAlignment)
        .Property("preferredWidth", &LayoutGroup::PreferredWidth)
        .Property("preferredHeight", &LayoutGroup::PreferredHeight);

    using Corner = GridLayoutGroup::Corner;
    using Axis = GridLayoutGroup::Axis;
    using Constraint = GridLayoutGroup::Constraint;
    using G = GridLayoutGroup;
    r.Class<GridLayoutGroup>("Engine.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Property("startCorner", &G::GetStartCorner, &G::SetStartCorner)
        .Property("startAxis", &G::GetStartAxis, &G::SetStartAxis)
        .Property("cellSize", &G::GetCellSize, &G::SetCellSize)
        .Property("spacing", &G::GetSpacing, &G::SetSpacing)
        .Property("constraint", &G::GetConstraint, &G::SetConstraint)
        .Property("constraintCount", &G::GetConstraintCount, &G::SetConstraintCount);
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
    r.Class<L>("Engine.HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Property("spacing", &L::GetSpacing, &L::SetSpacing)
        .Property("childForceExpandWidth", &L::GetChildForceExpandWidth, &L::SetChildForceExpandWidth)
        .Property("childForceExpandHeight", &L::GetChildForceExpandHeight, &L::SetChildForceExpandHeight)
        .Property("childControlWidth", &L::GetChildControlWidth, &L::SetChildControlWidth)
        .Property("childControlHeight", &L::GetChildControlHeight, &L::SetChildControlHeight)
        .Property("reverseArrangement", &L::GetReverseArrangement, &L::SetReverseArrangement);
    r.Class<HorizontalLayoutGroup>("Engine.HorizontalLayoutGroup").Base<L>();
    r.Class<VerticalLayoutGroup>("Engine.VerticalLayoutGroup").Base<L>();

    using E = LayoutElement;
    r.Class<LayoutElement>("Engine.LayoutElement")
        .Base<Behaviour>()
        .Property("ignoreLayout", &E::GetIgnoreLayout, &E::SetIgnoreLayout)
        .Property("minWidth", &E::MinWidth, &E::SetMinWidth)
        .Property("minHeight", &E::MinHeight, &E::SetMinHeight)
        .Property("preferredWidth", &E::PreferredWidth, &E::SetPreferredWidth)
        .Property("preferredHeight", &E::PreferredHeight, &E::SetPreferredHeight)
        .Property("flexibleWidth", &E::FlexibleWidth, &E::SetFlexibleWidth)
        .Property("flexibleHeight", &E::FlexibleHeight, &E::SetFlexibleHeight)
        .Property("layoutPriority", &E::LayoutPriority, &E::SetLayoutPriority);

    using Fit = ContentSizeFitter::FitMode;
    r.Class<ContentSizeFitter>("Engine.ContentSizeFitter")
        .Base<Behaviour>()
        .Property("horizontalFit", &ContentSizeFitter::GetHorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Property("verticalFit", &ContentSizeFitter::GetVerticalFit, &ContentSizeFitter::SetVerticalFit);
    r.Enum<Fit>("Engine.ContentSizeFitter.FitMode", {{"Unconstrained", Fit::Unconstrained},
                                                     {"MinSize", Fit::MinSize},
                                                     {"PreferredSize", Fit::PreferredSize}});

    r.Class<LayoutRebuilder>("Engine.LayoutRebuilder")
        .Static("MarkLayoutForRebuild", &LayoutRebuilder::MarkLayoutForRebuild)
        .Static("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate);
    r.Class<LayoutUtility>("Engine.LayoutUtility")
        .Static("GetMinSize", &LayoutUtility::GetMinSize)
        .Static("GetPreferredSize", &LayoutUtility::GetPreferredSize)
        .Static("GetFlexibleSize", &LayoutUtility::GetFlexibleSize);
}

} // namespace tilehost::lua::detail
