// Host.Engine's UI drawing: colours, the screen, canvases, canvas groups, masks, graphics,
// images, raw images and texts.
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/CanvasScaler.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/graphics/Image.h"
#include "engine/ui/graphics/RawImage.h"
#include "engine/ui/text/Text.h"
#include "lua/BindEngine.h"

namespace tilehost::lua::detail {

using namespace tilehost::engine;

namespace {
void BindCanvas(Registry& r)
{
    // Vector2 and Rect come with the asset bindings; the rect's centre and size are for layouts.
    r.Class<Rect>("Engine.Rect")
        .Property("center", &Rect::Center)
        .Property("size", &Rect::Size)
        .Method("Contains", &Rect::Contains);
    r.Class<Screen>("Engine.Screen")
        .StaticProperty("width", &Screen::Width)
        .StaticProperty("height", &Screen::Height)
        .Static("SetResolution", [](int w, int h) { Screen::SetSize(w, h); });

    r.Class<Canvas>("Engine.Canvas")
        .Base<Behaviour>()
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("pixelPerfect", &Canvas::pixelPerfect)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Property("scaleFactor", &Canvas::ScaleFactor, &Canvas::SetScaleFactor)
        .Property("isRootCanvas", &Canvas::IsRootCanvas)
        .Property("rootCanvas", [](Canvas& c) -> Canvas& { return c.RootCanvas(); });

    using Scale = CanvasScaler::ScaleMode;
    using Match = CanvasScaler::ScreenMatchMode;
    r.Class<CanvasScaler>("Engine.CanvasScaler")
        .Base<Behaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.Enum<Match>("Engine.CanvasScaler.ScreenMatchMode", {{"MatchWidthOrHeight", Match::MatchWidthOrHeight},
                                                          {"Expand", Match::Expand},
                                                          {"Shrink", Match::Shrink}});
    r.Enum<Scale>("Engine.CanvasScaler.ScaleMode", {{"ConstantPixelSize", Scale::ConstantPixelSize},
                                                    {"ScaleWithScreenSize", Scale::ScaleWithScreenSize}});

    r.Class<CanvasGroup>("Engine.CanvasGroup")
        .Base<Behaviour>()
        .Property("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Property("blocksRaycasts", &CanvasGroup::GetBlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::GetIgnoreParentGroups,
                  &CanvasGroup::SetIgnoreParentGroups);

    r.Class<RectMask2D>("Engine.RectMask2D").Base<Behaviour>();
    r.Class<Mask>("Engine.Mask")
        .Base<Behaviour>()
        .Property("showMaskGraphic", &Mask::GetShowMaskGraphic, &Mask::SetShowMaskGraphic);
}

void BindGraphics(Registry& r)
{
    r.Class<Color>("Engine.Color")
        .Factory([](float red, float green, float blue, float alpha) {
            return Color{red, green, blue, alpha};
        })
        .Factory([](float red, float green, float blue) {
            return Color{red, green, blue, 1};
        })
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a);

    r.Class<Graphic>("Engine.Graphic")
        .Base<Behaviour>()
        .Property("color", &Graphic::GetColor, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("rectTransform", [](const Graphic& g) -> RectTransform& { return g.GetRectTransform(); })
        .Property("canvas", &Graphic::GetCanvas)
        .Property("depth", &Graphic::Depth)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Method("CrossFadeColor", &Graphic::CrossFadeColor)
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
    r.Class<MaskableGraphic>("Engine.MaskableGraphic")
        .Base<Graphic>()
        .Field("maskable", &MaskableGraphic::maskable);

    using Type = Image::Type;
    using Fill = Image::FillMethod;
    r.Class<Image>("Engine.Image")
        .Base<MaskableGraphic>()
        .Property("sprite", &Image::GetSprite, &Image::SetSprite)
        .Property("overrideSprite", &Image::GetOverrideSprite, &Image::SetOverrideSprite)
        .Property("type", &Image::GetType, &Image::SetType)
        .Property("preserveAspect", &Image::GetPreserveAspect, &Image::SetPreserveAspect)
        .Property("fillCenter", &Image::GetFillCenter, &Image::SetFillCenter)
        .Property("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
        .Property("fillAmount", &Image::GetFillAmount, &Image::SetFillAmount)
        .Property("fillClockwise", &Image::GetFillClockwise, &Image::SetFillClockwise)
        .Property("fillOrigin", &Image::GetFillOrigin, &Image::SetFillOrigin)
        .Property("pixelsPerUnitMultiplier", &Image::GetPixelsPerUnitMultiplier,
                  &Image::SetPixelsPerUnitMultiplier)
        .Property("preferredWidth", &Image::PreferredWidth)
        .Property("preferredHeight", &Image::PreferredHeight)
        .Method("SetNativeSize", &Image::SetNativeSize);
    r.Enum<Fill>("Engine.Image.FillMethod", {{"Horizontal", Fill::Horizontal},
                                             {"Vertical", Fill::Vertical},
                                             {"Radial90", Fill::Radial90},
                                             {"Radial180", Fill::Radial180},
                                             {"Radial360", Fill::Radial360}});
    r.Enum<Type>("Engine.Image.Type", {{"Simple", Type::Simple},
                                       {"Sliced", Type::Sliced},
                                       {"Tiled", Type::Tiled},
                                       {"Filled", Type::Filled}});

    r.Class<RawImage>("Engine.RawImage")
        .Base<MaskableGraphic>()
        .Property("texture", &RawImage::GetTexture, &RawImage::SetTexture)
        .Property("uvRect", &RawImage::GetUvRect, &RawImage::SetUvRect)
        .Method("SetNativeSize", &RawImage::SetNativeSize);
}

void BindText(Registry& r)
{
    r.Enum<TextAnchor>("Engine.TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                             {"UpperCenter", TextAnchor::UpperCenter},
                                             {"UpperRight", TextAnchor::UpperRight},
                                             {"MiddleLeft", TextAnchor::MiddleLeft},
                                             {"MiddleCenter", TextAnchor::MiddleCenter},
                                             {"MiddleRight", TextAnchor::MiddleRight},
                                             {"LowerLeft", TextAnchor::LowerLeft},
                                             {"LowerCenter", TextAnchor::LowerCenter},
                                             {"LowerRight", TextAnchor::LowerRight}});
    r.Enum<FontStyle>("Engine.FontStyle", {{"Normal", FontStyle::Normal},
                                           {"Bold", FontStyle::Bold},
                                           {"Italic", FontStyle::Italic},
                                           {"BoldAndItalic", FontStyle::BoldAndItalic}});
    r.Enum<HorizontalWrapMode>("Engine.HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap},
                                                             {"Overflow", HorizontalWrapMode::Overflow}});
    r.Enum<VerticalWrapMode>("Engine.VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate},
                                                         {"Overflow", VerticalWrapMode::Overflow}});
    using engine::Text;
    r.Class<Text>("Engine.Text")
        .Base<MaskableGraphic>()
        .Property("text", &Text::GetText, &Text::SetText)
        .Property("font", &Text::GetFont, &Text::SetFont)
        .Property("fontSize", &Text::GetFontSize, &Text::SetFontSize)
        .Property("fontStyle", &Text::GetFontStyle, &Text::SetFontStyle)
        .Property("lineSpacing", &Text::GetLineSpacing, &Text::SetLineSpacing)
        .Property("alignment", &Text::GetAlignment, &Text::SetAlignment)
        .Property("supportRichText", &Text::GetSupportRichText, &Text::SetSupportRichText)
        .Property("horizontalOverflow", &Text::GetHorizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::GetVerticalOverflow, &Text::SetVerticalOverflow)
        .Property("resizeTextForBestFit", &Text::GetResizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Property("resizeTextMinSize", &Text::GetResizeTextMinSize, &Text::SetResizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::GetResizeTextMaxSize, &Text::SetResizeTextMaxSize)
        .Property("preferredWidth", &Text::PreferredWidth)
        .Property("preferredHeight", &Text::PreferredHeight);
}
} // namespace

void BindEngineUi(Registry& r)
{
    BindCanvas(r);
    BindGraphics(r);
    BindText(r);
}

} // namespace tilehost::lua::detail
