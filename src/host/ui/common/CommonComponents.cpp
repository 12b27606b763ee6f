// The component classes of the UI lookups and listeners.
#include "engine/scene/ComponentRegistry.h"
#include "host/ui/common/AtlasAsset.h"
#include "host/ui/common/SpriteFields.h"
#include "host/ui/common/UIEventListener.h"

namespace tilehost::host {

// The listener's callbacks are not among the fields registered here, so code or a script has to
// assign them at run time.
void RegisterUiCommonComponents(engine::ComponentRegistry& registry)
{
    registry.Register<UIEventListener>("KSV.UIEventListener")
        .Application()
        .DisallowMultiple()
        .Field("m_index", &UIEventListener::m_index)
        .Field("m_name", &UIEventListener::m_name)
        .Field("m_isEnableClick", &UIEventListener::m_isEnableClick);
    // The list holds shared sprite pointers, whose scene form is read and written by the
    // FieldCodec in SpriteFields.h.
    registry.Register<AtlasAsset>("Components.AtlasAsset")
        .Application()
        .Field("spriteList", &AtlasAsset::spriteList);
}

} // namespace tilehost::host
