// Script surface of the tutorial mask. The mask's callback is a Lua function (nil clears it).
#include "host/ui/guide/bind_guide.h"

#include "host/ui/guide/GuideHighlightMask.h"
#include "host/ui/guide/GuidePostEvent.h"
#include "lua/HostCallback.h"
#include "lua/Registry.h"

namespace tilehost::host {

// Makes both guide components usable from scripts.
void BindGuide(lua::Registry& r)
{
    using M = GuideHighlightMask;
    // `arrow` is bound through GetArrow and SetArrow, which deal in plain pointers while the
    // member is a handle; `center` and `size` are bound straight to their members. DoUpdate is the
    // same step that Update runs, so a script can call it to have the target checked at once.
    r.Class<M>("Components.GuideHighlightMask")
        .Base<engine::MaskableGraphic>()
        .Property("arrow", &M::GetArrow, &M::SetArrow)
        .Doc("the target element left uncovered; nil makes the mask draw nothing and let every touch through")
        .Field("center", &M::center)
        .Doc("centre of the hole")
        .Field("size", &M::size)
        .Doc("size of the hole")
        .Method("DoUpdate", &M::DoUpdate)
        .Doc("re-checks the target and rebuilds the mask when it moved or resized")
        .Method("OnClickCallback", &M::OnClickCallback)
        .Doc("callback", "sets the function called for touches inside the target (nil clears it)")
        .Method("IsRaycastLocationValid", &M::IsRaycastLocationValid)
        .Doc("screenPoint", "true when a touch at the point stops at the mask (outside the target)");
    // Only the type and its base are bound here; the pointer handlers stay on the C++ side.
    r.Class<GuidePostEvent>("Components.GuidePostEvent").Base<engine::Behaviour>();
}

} // namespace tilehost::host
