// The UI's component classes and their scene fields.
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiFields.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/CanvasScaler.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/events/GraphicRaycaster.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/graphics/RawImage.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Toggle.h"

namespace tilehost::engine {

namespace {
// Adds the fields that Image, RawImage and Text have in common. T is deduced from the builder, for
// example Image, while the member pointers name the base classes, so T must derive from both
// Graphic and MaskableGraphic. Call it once per builder, or the same field names would be
// registered twice.
template <class T> void GraphicFields(ComponentRegistry::Builder<T>& b)
{
    b.Field("color", &Graphic::GetColor, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("maskable", &MaskableGraphic::maskable);
}
// Shared by the grid and, through LineLayoutFields, by the horizontal and vertical groups; a field
// added here reaches all three.
template <class T> void LayoutGroupFields(ComponentRegistry::Builder<T>& b)
{
    b.Field("padding", &LayoutGroup::GetPadding, &LayoutGroup::SetPadding)
        .Field("childAlignment", &LayoutGroup::GetChildAlignment, &LayoutGroup::SetChildAlignment);
}

// Adds everything a horizontal or vertical group exposes: the LayoutGroup fields first, then those
// of their common base. The caller must not call LayoutGroupFields as well, since that would add
// padding and childAlignment a second time.
template <class T> void LineLayoutFields(ComponentRegistry::Builder<T>& b)
{
    LayoutGroupFields(b);
    using G = HorizontalOrVerticalLayoutGroup;
    b.Field("spacing", &G::GetSpacing, &G::SetSpacing)
        .Field("childForceExpandWidth", &G::GetChildForceExpandWidth, &G::SetChildForceExpandWidth)
        .Field("childForceExpandHeight", &G::GetChildForceExpandHeight, &G::SetChildForceExpandHeight)
        .Field("childControlWidth", &G::GetChildControlWidth, &G::SetChildControlWidth)
        .Field("childControlHeight", &G::GetChildControlHeight, &G::SetChildControlHeight)
        .Field("reverseArrangement", &G::GetReverseArrangement, &G::SetReverseArrangement);
}

void RegisterLayoutComponents(ComponentRegistry& registry)
{
    // The builder is kept in a variable because the shared helper takes it by reference and the
    // grid's own fields follow afterwards.
    auto grid =
        registry.Register<GridLayoutGroup>("UI.GridLayoutGroup").DisallowMultiple().Requires("RectTransform");
    LayoutGroupFields(grid);
    using G = GridLayoutGroup;
    grid.Field("startCorner", &G::GetStartCorner, &G::SetStartCorner)
        .Field("startAxis", &G::GetStartAxis, &G::SetStartAxis)
        .Field("cellSize", &G::GetCellSize, &G::SetCellSize)
        .Field("spacing", &G::GetSpacing, &G::SetSpacing)
        .Field("constraint", &G::GetConstraint, &G::SetConstraint)
        .Field("constraintCount", &G::GetConstraintCount, &G::SetConstraintCount);
    auto h = registry.Register<HorizontalLayoutGroup>("UI.HorizontalLayoutGroup")
                 .DisallowMultiple()
                 .Requires("RectTransform");
    LineLayoutFields(h);
    auto v = registry.Register<VerticalLayoutGroup>("UI.VerticalLayoutGroup")
                 .DisallowMultiple()
                 .Requires("RectTransform");
    LineLayoutFields(v);
    using E = LayoutElement;
    // This is the one layout class here without DisallowMultiple. Its size properties use getters
    // without a Get prefix, unlike ignoreLayout.
    registry.Register<LayoutElement>("UI.LayoutElement")
        .Requires("RectTransform")
        .Field("ignoreLayout", &E::GetIgnoreLayout, &E::SetIgnoreLayout)
        .Field("minWidth", &E::MinWidth, &E::SetMinWidth)
        .Field("minHeight", &E::MinHeight, &E::SetMinHeight)
        .Field("preferredWidth", &E::PreferredWidth, &E::SetPreferredWidth)
        .Field("preferredHeight", &E::PreferredHeight, &E::SetPreferredHeight)
        .Field("flexibleWidth", &E::FlexibleWidth, &E::SetFlexibleWidth)
        .Field("flexibleHeight", &E::FlexibleHeight, &E::SetFlexibleHeight)
        .Field("layoutPriority", &E::LayoutPriority, &E::SetLayoutPriority);
    registry.Register<ContentSizeFitter>("UI.ContentSizeFitter")
        .DisallowMultiple()
        .Requires("RectTransform")
        .Field("horizontalFit", &ContentSizeFitter::GetHorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Field("verticalFit", &ContentSizeFitter::GetVerticalFit, &ContentSizeFitter::SetVerticalFit);
}
// Adds the fields of Selectable to a builder of Selectable itself or of a class derived from it:
// Button, Toggle, Slider, Scrollbar and InputField. The helper leaves DisallowMultiple and
// Requires to the caller, because those rules differ between the classes.
template <class T> void SelectableFields(ComponentRegistry::Builder<T>& b)
{
    // interactable and targetGraphic are written through setters, while transition and colors are
    // plain members. Moving a field from one form to the other changes whether code of the class
    // runs on a write.
    b.Field("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("targetGraphic", &Selectable::TargetGraphicRef, &Selectable::SetTargetGraphicRef);
}

void RegisterWidgetComponents(ComponentRegistry& registry)
{
    registry.Register<EventSystem>("UI.EventSystem")
        .DisallowMultiple()
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    // Requires takes the registered name, not the C++ class name, so this string must match the
    // one given to Canvas in RegisterUiComponents.
    registry.Register<GraphicRaycaster>("UI.GraphicRaycaster").DisallowMultiple().Requires("UI.Canvas");
    registry.Register<EventTrigger>("UI.EventTrigger").DisallowMultiple();
    // Selectable is registered in its own right, without the DisallowMultiple and RectTransform
    // rules that the widgets derived from it add below.
    auto selectable = registry.Register<Selectable>("UI.Selectable");
    SelectableFields(selectable);
    auto button = registry.Register<Button>("UI.Button").DisallowMultiple().Requires("RectTransform");
    SelectableFields(button);
    auto toggle = registry.Register<Toggle>("UI.Toggle").DisallowMultiple().Requires("RectTransform");
    SelectableFields(toggle);
    // The state is bound to SetIsOnWithoutNotify instead of a plain setter; graphic and group use
    // Ref accessor pairs, as targetGraphic does in SelectableFields.
    toggle.Field("isOn", &Toggle::GetIsOn, &Toggle::SetIsOnWithoutNotify)
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Field("graphic", &Toggle::GraphicRef, &Toggle::SetGraphicRef)
        .Field("group", &Toggle::GroupRef, &Toggle::SetGroupRef);
    // The link between the two classes is registered on the Toggle side, as its group field; the
    // group itself exposes just its switch.
    registry.Register<ToggleGroup>("UI.ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    using S = ScrollRect;
    // ScrollRect does not receive the Selectable fields. All its fields are data members, so a
    // setter added to the class later would be bypassed until the binding here is changed.
    registry.Register<ScrollRect>("UI.ScrollRect")
        .DisallowMultiple()
        .Requires("RectTransform")
        .Field("content", &S::content)
        .Field("viewport", &S::viewport)
        .Field("horizontal", &S::horizontal)
        .Field("vertical", &S::vertical)
        .Field("movementType", &S::movementType)
        .Field("elasticity", &S::elasticity)
        .Field("inertia", &S::inertia)
        .Field("decelerationRate", &S::decelerationRate)
        .Field("scrollSensitivity", &S::scrollSensitivity)
        .Field("horizontalScrollbar", &S::horizontalScrollbar)
        .Field("verticalScrollbar", &S::verticalScrollbar);
    auto slider = registry.Register<Slider>("UI.Slider").DisallowMultiple().Requires("RectTransform");
    SelectableFields(slider);
    // The range, made of minValue, maxValue and wholeNumbers, is listed ahead of value. With
    // bounds of 0 and 10 and a value of 7, a reader working in list order meets the bounds before
    // the 7.
    slider.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::GetDirection, &Slider::SetDirection)
        .Field("minValue", &Slider::GetMinValue, &Slider::SetMinValue)
        .Field("maxValue", &Slider::GetMaxValue, &Slider::SetMaxValue)
        .Field("wholeNumbers", &Slider::GetWholeNumbers, &Slider::SetWholeNumbers)
        .Field("value", &Slider::GetValue, &Slider::SetValueWithoutNotify);
    auto bar = registry.Register<Scrollbar>("UI.Scrollbar").DisallowMultiple().Requires("RectTransform");
    SelectableFields(bar);
    // A scrollbar has no bounds fields, unlike the slider; its value is followed by size and
    // numberOfSteps. Like the slider, it is bound to SetValueWithoutNotify.
    bar.Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::GetDirection, &Scrollbar::SetDirection)
        .Field("value", &Scrollbar::GetValue, &Scrollbar::SetValueWithoutNotify)
        .Field("size", &Scrollbar::GetSize, &Scrollbar::SetSize)
        .Field("numberOfSteps", &Scrollbar::GetNumberOfSteps, &Scrollbar::SetNumberOfSteps);
    auto field = registry.Register<InputField>("UI.InputField").DisallowMultiple().Requires("RectTransform");
    SelectableFields(field);
    // textComponent and placeholder are plain members; text goes in through SetTextWithoutNotify
    // and is listed ahead of characterLimit and contentType.
    field.Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("text", &InputField::GetText, &InputField::SetTextWithoutNotify)
        .Field("characterLimit", &InputField::GetCharacterLimit, &InputField::SetCharacterLimit)
        .Field("contentType", &InputField::GetContentType, &InputField::SetContentType);
}
} // namespace

// Entry point for the whole UI set. The helpers above sit in an unnamed namespace and can be
// called from this file alone, so a new component has to be reached from here. The strings are the
// names scenes use, and the compiler checks only the member pointers: renaming a member leaves the
// scene name intact, while a misspelt string still compiles.
void RegisterUiComponents(ComponentRegistry& registry)
{
    registry.Register<Canvas>("UI.Canvas")
        .DisallowMultiple()
        .Requires("RectTransform")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("pixelPerfect", &Canvas::pixelPerfect)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    // The scaler depends on a canvas by registered name and binds its own referencePixelsPerUnit,
    // distinct from the canvas field of the same name.
    registry.Register<CanvasScaler>("UI.CanvasScaler")
        .DisallowMultiple()
        .Requires("UI.Canvas")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    // No placement rules are given for the group. Three of its fields go through setters;
    // interactable alone does not.
    registry.Register<CanvasGroup>("UI.CanvasGroup")
        .Field("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::GetBlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::GetIgnoreParentGroups,
               &CanvasGroup::SetIgnoreParentGroups);
    registry.Register<RectMask2D>("UI.RectMask2D").DisallowMultiple().Requires("RectTransform");
    registry.Register<Mask>("UI.Mask")
        .DisallowMultiple()
        .Requires("RectTransform")
        .Field("showMaskGraphic", &Mask::GetShowMaskGraphic, &Mask::SetShowMaskGraphic);

    auto image = registry.Register<Image>("UI.Image").DisallowMultiple().Requires("RectTransform");
    GraphicFields(image);
    image.Field("type", &Image::GetType, &Image::SetType)
        .Field("preserveAspect", &Image::GetPreserveAspect, &Image::SetPreserveAspect)
        .Field("fillCenter", &Image::GetFillCenter, &Image::SetFillCenter)
        .Field("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
        .Field("fillAmount", &Image::GetFillAmount, &Image::SetFillAmount)
        .Field("fillClockwise", &Image::GetFillClockwise, &Image::SetFillClockwise)
        .Field("fillOrigin", &Image::GetFillOrigin, &Image::SetFillOrigin)
        .Field("pixelsPerUnitMultiplier", &Image::GetPixelsPerUnitMultiplier,
               &Image::SetPixelsPerUnitMultiplier);
    // The sprite field is built by AssetField, with the type name Sprite, and added to the class's
    // field list directly, not through the builder's Field.
    image.Class().fields.Add(AssetField("sprite", "Sprite", &Image::GetSprite, &Image::SetSprite));

    auto raw = registry.Register<RawImage>("UI.RawImage").DisallowMultiple().Requires("RectTransform");
    GraphicFields(raw);
    raw.Field("uvRect", &RawImage::GetUvRect, &RawImage::SetUvRect);
    raw.Class().fields.Add(AssetField("texture", "Texture", &RawImage::GetTexture, &RawImage::SetTexture));

    auto text = registry.Register<Text>("UI.Text").DisallowMultiple().Requires("RectTransform");
    GraphicFields(text);
    // color is not repeated here because GraphicFields has already added it. Text uses SetText,
    // where the input field's text uses SetTextWithoutNotify.
    text.Field("text", &Text::GetText, &Text::SetText)
        .Field("fontSize", &Text::GetFontSize, &Text::SetFontSize)
        .Field("fontStyle", &Text::GetFontStyle, &Text::SetFontStyle)
        .Field("lineSpacing", &Text::GetLineSpacing, &Text::SetLineSpacing)
        .Field("alignment", &Text::GetAlignment, &Text::SetAlignment)
        .Field("supportRichText", &Text::GetSupportRichText, &Text::SetSupportRichText)
        .Field("horizontalOverflow", &Text::GetHorizontalOverflow, &Text::SetHorizontalOverflow)
        .Field("verticalOverflow", &Text::GetVerticalOverflow, &Text::SetVerticalOverflow)
        .Field("resizeTextForBestFit", &Text::GetResizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::GetResizeTextMinSize, &Text::SetResizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::GetResizeTextMaxSize, &Text::SetResizeTextMaxSize);
    text.Class().fields.Add(AssetField("font", "Font", &Text::GetFont, &Text::SetFont));
    // Without these two calls the layout and widget classes would not be registered.
    RegisterLayoutComponents(registry);
    RegisterWidgetComponents(registry);
}

} // namespace tilehost::engine
