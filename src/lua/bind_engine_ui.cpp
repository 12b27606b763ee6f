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
// Doc follows the member it describes, so keep the two together when adding or moving an entry.
// With two strings it names the arguments first and explains second. A Field binds the data member
// itself, so a script's write runs no setter. A Property goes through its accessors, and one
// registered with a getter alone offers scripts nothing to assign.
void BindCanvas(Registry& r)
{
    // Vector2 and Rect come with the asset bindings; the rect's centre and size are for layouts.
    r.Class<Rect>("Engine.Rect")
        .Property("center", &Rect::Center)
        .Doc("the centre point")
        .Property("size", &Rect::Size)
        .Doc("the width and height")
        .Method("Contains", &Rect::Contains)
        .Doc("point", "point lies inside (left and bottom edges included, right and top excluded)");
    // Screen is bound through static entries alone, so scripts use the class itself and need no
    // instance. Width and height have getters only, which leaves SetResolution as the way to
    // change them here. Its lambda fixes the script signature to two whole numbers and passes them
    // straight to SetSize, which does the range check.
    r.Class<Screen>("Engine.Screen")
        .StaticProperty("width", &Screen::Width)
        .Doc("the screen width in pixels")
        .StaticProperty("height", &Screen::Height)
        .Doc("the screen height in pixels")
        .Static("SetResolution", [](int w, int h) { Screen::SetSize(w, h); })
        .Doc("width, height", "sets the screen size in pixels; sizes below 1 are an error");

    // The lambda for rootCanvas spells out its reference return type because a lambda without one
    // would deduce a plain Canvas and try to return a copy instead of the canvas in the hierarchy.
    // scaleFactor is a property, not a field, so that a script's write passes the check in
    // SetScaleFactor; binding the member directly would skip the refusal of tiny values.
    r.Class<Canvas>("Engine.Canvas")
        .Base<Behaviour>()
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Doc("root canvases draw by this order (ties in hierarchy order)")
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Doc("stored for scenes and scripts; nested canvases draw inline in their parent's order")
        .Field("pixelPerfect", &Canvas::pixelPerfect)
        .Doc("stored for scenes and scripts; drawing does not read it")
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Doc("images divide their sprite's pixels per unit by this (default 100)")
        .Property("scaleFactor", &Canvas::ScaleFactor, &Canvas::SetScaleFactor)
        .Doc("the scale of a root canvas; values below 0.0001 are refused with a warning")
        .Property("isRootCanvas", &Canvas::IsRootCanvas)
        .Doc("no enabled canvas above it")
        .Property("rootCanvas", [](Canvas& c) -> Canvas& { return c.RootCanvas(); })
        .Doc("the highest canvas of its hierarchy");

    using Scale = CanvasScaler::ScaleMode;
    using Match = CanvasScaler::ScreenMatchMode;
    // This scaleFactor belongs to the scaler and is a plain field, unlike the checked property of
    // the same name on Canvas. uiScaleMode decides which settings count: scaleFactor for the
    // constant mode, the reference resolution and match settings for scaling with the screen. A
    // matchWidthOrHeight of 0.25 leans towards the width, 0.5 weighs both equally.
    r.Class<CanvasScaler>("Engine.CanvasScaler")
        .Base<Behaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Doc("a constant factor, or scaling with the screen size")
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Doc("the factor of the constant pixel size mode")
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Doc("the screen size the UI is designed for (default 800 x 600)")
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Doc("matches width or height, or expands or shrinks to fit")
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Doc("the blend of width (0) and height (1) matched");
    // Pairs the names scripts use with the C++ values; an enumerator left out of such a table has
    // no name in scripts. The dotted name repeats the owning class, so renaming that class means
    // renaming this too.
    r.Enum<Match>("Engine.CanvasScaler.ScreenMatchMode", {{"MatchWidthOrHeight", Match::MatchWidthOrHeight},
                                                          {"Expand", Match::Expand},
                                                          {"Shrink", Match::Shrink}});
    // Registered after the class whose field uses it, while BindText registers its enums before
    // the class; both orders occur in these bindings.
    r.Enum<Scale>("Engine.CanvasScaler.ScaleMode", {{"ConstantPixelSize", Scale::ConstantPixelSize},
                                                    {"ScaleWithScreenSize", Scale::ScaleWithScreenSize}});

    // Alpha goes through SetAlpha so that it is clamped: 1.5 becomes 1 and -0.2 becomes 0. Nested
    // groups multiply, so two groups at 0.5 leave a graphic at 0.25 unless the inner one ignores
    // its parents. interactable is the one plain field here; the other three run their setters
    // when written.
    r.Class<CanvasGroup>("Engine.CanvasGroup")
        .Base<Behaviour>()
        .Property("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha)
        .Doc("multiplied into everything below; clamped to 0..1")
        .Field("interactable", &CanvasGroup::interactable)
        .Doc("the widgets below accept input")
        .Property("blocksRaycasts", &CanvasGroup::GetBlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Doc("raycasts may hit the graphics below")
        .Property("ignoreParentGroups", &CanvasGroup::GetIgnoreParentGroups,
                  &CanvasGroup::SetIgnoreParentGroups)
        .Doc("the groups above do not count");

    // Adds no members of its own. Registering it still gives scripts the type by name, with what
    // Behaviour offers.
    r.Class<RectMask2D>("Engine.RectMask2D").Base<Behaviour>();
    // The property goes through a setter, so a change made by a script runs the mask's own code
    // rather than just altering a flag.
    r.Class<Mask>("Engine.Mask")
        .Base<Behaviour>()
        .Property("showMaskGraphic", &Mask::GetShowMaskGraphic, &Mask::SetShowMaskGraphic)
        .Doc("draws the mask's own graphic");
}

// Registers bases ahead of the classes that name them: Graphic, then MaskableGraphic, then Image
// and RawImage. Engine.Text in BindText builds on the same MaskableGraphic. Keep that order when
// adding a graphic type.
void BindGraphics(Registry& r)
{
    // The two factories differ in their number of arguments, which is what tells them apart. The
    // components are plain fields, so changing one on a colour taken from a graphic does not run
    // Graphic's SetColor; assign the whole colour back to the graphic for that.
    r.Class<Color>("Engine.Color")
        .Factory([](float red, float green, float blue, float alpha) {
            // The order of the braces must match the order of the arguments. Values are passed on
            // as given, without clamping in this wrapper.
            return Color{red, green, blue, alpha};
        })
        .Doc("red, green, blue, alpha", "a colour of components in 0..1")
        .Factory([](float red, float green, float blue) {
            // Fills in an alpha of 1, so Color(1, 0.5, 0) equals Color(1, 0.5, 0, 1).
            return Color{red, green, blue, 1};
        })
        .Doc("red, green, blue", "an opaque colour of components in 0..1")
        .Field("r", &Color::r)
        .Doc("the red component")
        .Field("g", &Color::g)
        .Doc("the green component")
        .Field("b", &Color::b)
        .Doc("the blue component")
        .Field("a", &Color::a)
        .Doc("the alpha component");

    // The rectTransform lambda names a reference as its return type so that scripts reach the
    // graphic's own transform and not a copy. The three narrower dirty calls let a script mark
    // just the part it changed, where SetAllDirty marks them together. The cross fades work on the
    // tint, not on the color property: CrossFadeAlpha(0, 0.5, true) reaches alpha 0 after half a
    // second even while scaled time stands still.
    r.Class<Graphic>("Engine.Graphic")
        .Base<Behaviour>()
        .Property("color", &Graphic::GetColor, &Graphic::SetColor)
        .Doc("the colour it draws with")
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Doc("raycasts may hit it")
        .Property("rectTransform", [](const Graphic& g) -> RectTransform& { return g.GetRectTransform(); })
        .Doc("its rect transform")
        .Property("canvas", &Graphic::GetCanvas)
        .Doc("the nearest enabled canvas up the hierarchy, or nil")
        .Property("depth", &Graphic::Depth)
        .Doc("its position among the drawn graphics of its canvas this frame (0 first); -1 when not drawn")
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Doc("marks the mesh, the material and the layout for rebuilding")
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Doc("marks its preferred sizes changed for layout groups")
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Doc("marks the mesh for rebuilding")
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Doc("marks the texture and blend changed")
        .Method("CrossFadeColor", &Graphic::CrossFadeColor)
        .Doc("targetColor, duration, ignoreTimeScale, useAlpha", "fades the tint to targetColor over duration seconds, on unscaled time when ignoreTimeScale; the alpha stays unless useAlpha")
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha)
        .Doc("alpha, duration, ignoreTimeScale", "fades the tint's alpha over duration seconds, on unscaled time when ignoreTimeScale");
    // Holds the one setting that images, raw images and texts share beyond Graphic, so the derived
    // classes below need not bind it again.
    r.Class<MaskableGraphic>("Engine.MaskableGraphic")
        .Base<Graphic>()
        .Field("maskable", &MaskableGraphic::maskable)
        .Doc("masks above clip it");

    using Type = Image::Type;
    using Fill = Image::FillMethod;
    // The type decides which settings matter: the fill settings act on filled images, fillCenter
    // on sliced and tiled ones, preserveAspect on simple and filled ones. Reading overrideSprite
    // falls back to the sprite, so a non-nil result does not prove that an override is set. A
    // fillAmount of 0.25 shows a quarter of the image, and 1.5 is kept as 1. The preferred sizes
    // have no setter because they follow from the sprite.
    r.Class<Image>("Engine.Image")
        .Base<MaskableGraphic>()
        .Property("sprite", &Image::GetSprite, &Image::SetSprite)
        .Doc("the sprite it draws; without one it draws its colour")
        .Property("overrideSprite", &Image::GetOverrideSprite, &Image::SetOverrideSprite)
        .Doc("drawn in place of the sprite while set; reads the sprite when none is")
        .Property("type", &Image::GetType, &Image::SetType)
        .Doc("simple, sliced, tiled or filled")
        .Property("preserveAspect", &Image::GetPreserveAspect, &Image::SetPreserveAspect)
        .Doc("a simple or filled image keeps the sprite's aspect")
        .Property("fillCenter", &Image::GetFillCenter, &Image::SetFillCenter)
        .Doc("a sliced or tiled image draws its centre")
        .Property("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
        .Doc("how a filled image fills: horizontally, vertically or radially")
        .Property("fillAmount", &Image::GetFillAmount, &Image::SetFillAmount)
        .Doc("the part a filled image shows; clamped to 0..1")
        .Property("fillClockwise", &Image::GetFillClockwise, &Image::SetFillClockwise)
        .Doc("a radial fill runs clockwise")
        .Property("fillOrigin", &Image::GetFillOrigin, &Image::SetFillOrigin)
        .Doc("where the fill starts, 0..3 by fill method")
        .Property("pixelsPerUnitMultiplier", &Image::GetPixelsPerUnitMultiplier,
                  &Image::SetPixelsPerUnitMultiplier)
        .Doc("scales the sprite's pixels per unit for sliced and tiled images")
        .Property("preferredWidth", &Image::PreferredWidth)
        .Doc("the sprite's width in UI units")
        .Property("preferredHeight", &Image::PreferredHeight)
        .Doc("the sprite's height in UI units")
        .Method("SetNativeSize", &Image::SetNativeSize)
        .Doc("sizes the rect to the sprite's pixel size (simple or filled)");
    // The method also gives fillOrigin its meaning, so the same origin number can stand for a
    // different starting place after the method changes.
    r.Enum<Fill>("Engine.Image.FillMethod", {{"Horizontal", Fill::Horizontal},
                                             {"Vertical", Fill::Vertical},
                                             {"Radial90", Fill::Radial90},
                                             {"Radial180", Fill::Radial180},
                                             {"Radial360", Fill::Radial360}});
    // The values behind Image's type property. The local aliases Type and Fill keep these tables
    // short and do not reach the script names.
    r.Enum<Type>("Engine.Image.Type", {{"Simple", Type::Simple},
                                       {"Sliced", Type::Sliced},
                                       {"Tiled", Type::Tiled},
                                       {"Filled", Type::Filled}});

    // Takes a texture directly, where Image takes a sprite. SetNativeSize depends on uvRect: with
    // a texture 256 pixels wide and a uv width of 0.5, the rect covers 128 texture pixels across.
    // Set uvRect first, then call it.
    r.Class<RawImage>("Engine.RawImage")
        .Base<MaskableGraphic>()
        .Property("texture", &RawImage::GetTexture, &RawImage::SetTexture)
        .Doc("the texture it draws")
        .Property("uvRect", &RawImage::GetUvRect, &RawImage::SetUvRect)
        .Doc("the part of the texture drawn, 0..1 with y up")
        .Method("SetNativeSize", &RawImage::SetNativeSize)
        .Doc("sizes the rect to the texture pixels the uv rect covers");
}

// Registers the enums that Text's properties use, then Text itself.
void BindText(Registry& r)
{
    // Three rows by three columns give the nine values; the first word is the vertical place, the
    // second the horizontal one.
    r.Enum<TextAnchor>("Engine.TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                             {"UpperCenter", TextAnchor::UpperCenter},
                                             {"UpperRight", TextAnchor::UpperRight},
                                             {"MiddleLeft", TextAnchor::MiddleLeft},
                                             {"MiddleCenter", TextAnchor::MiddleCenter},
                                             {"MiddleRight", TextAnchor::MiddleRight},
                                             {"LowerLeft", TextAnchor::LowerLeft},
                                             {"LowerCenter", TextAnchor::LowerCenter},
                                             {"LowerRight", TextAnchor::LowerRight}});
    // Bold and italic together are a value of their own, so scripts pick BoldAndItalic instead of
    // combining two values.
    r.Enum<FontStyle>("Engine.FontStyle", {{"Normal", FontStyle::Normal},
                                           {"Bold", FontStyle::Bold},
                                           {"Italic", FontStyle::Italic},
                                           {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // Wrap is also what makes a text's preferredHeight depend on the width of its rect.
    r.Enum<HorizontalWrapMode>("Engine.HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap},
                                                             {"Overflow", HorizontalWrapMode::Overflow}});
    // A separate type from the horizontal mode, although both have an Overflow value, so each
    // property takes the value from its own enum.
    r.Enum<VerticalWrapMode>("Engine.VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate},
                                                         {"Overflow", VerticalWrapMode::Overflow}});
    using engine::Text;
    // The settable properties all go through setters, none is a bare field. preferredWidth ignores
    // wrapping, so it can exceed the rect's width, while preferredHeight counts the lines that
    // wrapping produces. With best fit on, the size is chosen between resizeTextMinSize and
    // resizeTextMaxSize. A lineSpacing of 1.5 makes lines half as high again as the font's own.
    r.Class<Text>("Engine.Text")
        .Base<MaskableGraphic>()
        .Property("text", &Text::GetText, &Text::SetText)
        .Doc("the string shown")
        .Property("font", &Text::GetFont, &Text::SetFont)
        .Doc("the font; the default font (Latin and CJK) when none is set")
        .Property("fontSize", &Text::GetFontSize, &Text::SetFontSize)
        .Doc("the font size, 1..1024")
        .Property("fontStyle", &Text::GetFontStyle, &Text::SetFontStyle)
        .Doc("normal, bold, italic or both")
        .Property("lineSpacing", &Text::GetLineSpacing, &Text::SetLineSpacing)
        .Doc("the line height as a multiple of the font's")
        .Property("alignment", &Text::GetAlignment, &Text::SetAlignment)
        .Doc("one of nine positions in the rect")
        .Property("supportRichText", &Text::GetSupportRichText, &Text::SetSupportRichText)
        .Doc("colour tags in the string are read")
        .Property("horizontalOverflow", &Text::GetHorizontalOverflow, &Text::SetHorizontalOverflow)
        .Doc("wraps lines at the rect's width or lets them overflow")
        .Property("verticalOverflow", &Text::GetVerticalOverflow, &Text::SetVerticalOverflow)
        .Doc("drops lines below the rect or lets them overflow")
        .Property("resizeTextForBestFit", &Text::GetResizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Doc("picks the largest size between the minimum and the maximum that fits")
        .Property("resizeTextMinSize", &Text::GetResizeTextMinSize, &Text::SetResizeTextMinSize)
        .Doc("the smallest size best fit may use")
        .Property("resizeTextMaxSize", &Text::GetResizeTextMaxSize, &Text::SetResizeTextMaxSize)
        .Doc("the largest size best fit may use")
        .Property("preferredWidth", &Text::PreferredWidth)
        .Doc("the width of its longest line, unwrapped")
        .Property("preferredHeight", &Text::PreferredHeight)
        .Doc("the height of its lines, wrapped at the rect's width when it wraps");
}
} // namespace

// The one function here visible outside, since the helpers sit in an unnamed namespace. Behaviour,
// the base of several classes below, is not registered by them.
void BindEngineUi(Registry& r)
{
    BindCanvas(r);
    // Comes before BindText because Engine.Text names MaskableGraphic as its base, and that class
    // is registered here.
    BindGraphics(r);
    BindText(r);
}

} // namespace tilehost::lua::detail
