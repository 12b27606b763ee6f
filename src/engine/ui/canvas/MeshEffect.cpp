/*
 * Finds the graphic beside a mesh effect and marks its vertices dirty; without a graphic, nothing
 * happens.
 */
#include "engine/ui/canvas/MeshEffect.h"

#include "engine/scene/GameObject.h"

namespace tilehost::engine {

Graphic* BaseMeshEffect::GetGraphic() const
{
    return GetGameObject().GetComponent<Graphic>();
}

void BaseMeshEffect::Refresh() const
{
    if (Graphic* g = GetGraphic()) g->SetVerticesDirty();
}

} // namespace tilehost::engine
