// Script surface of the tutorial mask. The mask's callback is a Lua function (nil clears it).
#include "host/ui/guide/bind_guide.h"

#include "host/ui/guide/GuideHighlightMask.h"
#include "host/ui/guide/GuidePostEvent.h"
#include "lua/HostCallback.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindGuide(lua::Registry& r)
{
    using M = GuideHighlightMask;
    r.Class<M>("Components.GuideHighlightMask")
        .Base<engine::MaskableGraphic>()
        .Property("arrow", &M::GetArrow, &M::SetArrow)
        .Field("center", &M::center)
        .Field("size", &M::size)
        .Method("DoUpdate", &M::DoUpdate)
        .Method("OnClickCallback", &M::OnClickCallback)
        .Method("IsRaycastLocationValid", &M::IsRaycastLocationValid);
    r.Class<GuidePostEvent>("Components.GuidePostEvent").Base<engine::Behaviour>();
}

} // namespace tilehost::host
