/*
 * Holds hand-set layout sizes and requests a rebuild whenever one is accepted, so that layout
 * passes can read the new values.
 */
#include "engine/ui/layout/LayoutElement.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/layout/LayoutRebuilder.h"

#include <cmath>

namespace tilehost::engine {

void LayoutElement::SetIgnoreLayout(bool ignore)
{
    m_ignoreLayout = ignore;
    SetDirty();
}

void LayoutElement::SetLayoutPriority(int priority)
{
    m_priority = priority;
    SetDirty();
}

void LayoutElement::Set(float& field, float value)
{
    if (!std::isfinite(value)) {
        LogWarning("LayoutElement '" + Name() + "': sizes must be finite numbers; the value is ignored");
        return;
    }
    field = value;
    SetDirty();
}

void LayoutElement::SetDirty()
{
    // Does not check whether the component is active, because OnDisable also relies on this call
    // to have the layout recomputed without it.
    if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
        rect && !GetGameObject().IsBeingDestroyed())
        LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

} // namespace tilehost::engine
