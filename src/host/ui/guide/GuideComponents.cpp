// The tutorial mask's component classes and their scene fields.
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiFields.h"
#include "host/ui/guide/GuideHighlightMask.h"
#include "host/ui/guide/GuidePostEvent.h"
#include "host/ui/guide/bind_guide.h"

namespace tilehost::host {

void RegisterGuideComponents(engine::ComponentRegistry& registry)
{
    // center and size are the target values DoUpdate last saw. If a scene stores them already
    // equal to the target's, DoUpdate asks for no rebuild until the target changes. color and
    // raycastTarget belong to the Graphic base.
    registry.Register<GuideHighlightMask>("Components.GuideHighlightMask")
        .Application()
        .DisallowMultiple()
        .Requires("RectTransform")
        .Field("color", &engine::Graphic::GetColor, &engine::Graphic::SetColor)
        .Field("raycastTarget", &engine::Graphic::raycastTarget)
        .Field("arrow", &GuideHighlightMask::arrow)
        .Field("center", &GuideHighlightMask::center)
        .Field("size", &GuideHighlightMask::size);
    // No scene fields are declared for this class.
    registry.Register<GuidePostEvent>("Components.GuidePostEvent").Application().DisallowMultiple();
}

} // namespace tilehost::host
