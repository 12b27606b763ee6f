/*
 * Answers layout size queries by scanning the components on one object. The size getters hand
 * LayoutProperty the accessor for their axis, and it selects the winning value or falls back to 0
 * when no enabled element has an opinion. IgnoresLayout makes a similar scan over the ignorers. No
 * result is cached, so an answer reflects the components at the time of the call.
 */
#include "engine/ui/layout/LayoutUtility.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

#include <algorithm>
#include <climits>

namespace tilehost::engine {

namespace {
template <class F> float LayoutProperty(const RectTransform& rect, F property, float fallback)
{
    float value = fallback;
    int maxPriority = INT_MIN;
    GameObject& go = rect.GetGameObject();
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        auto* element = dynamic_cast<ILayoutElement*>(c);
        if (element == nullptr) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->IsActiveAndEnabled()) continue;
        const int priority = element->LayoutPriority();
        // Tested before the property is read, which spares a losing element a costly measurement
        // such as a text's.
        if (priority < maxPriority) continue;
        const float v = property(*element);
        // The negated test refuses NaN as well as negative values. maxPriority is untouched here,
        // so an element of priority 5 reporting -1 does not hide one of priority 1 reporting 40.
        if (!(v >= 0)) continue;
        // A higher priority replaces even a larger value: 30 at priority 0, then 20 and 25 at
        // priority 1, gives 30, 20 and finally 25.
        if (priority > maxPriority) {
            value = v;
            maxPriority = priority;
        } else {
            value = std::max(value, v);
        }
    }
    return value;
}
} // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis)
{
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis)
{
    const float preferred = axis == 0
                                ? LayoutProperty(
                                      rect, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0)
                                : LayoutProperty(
                                      rect, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0);
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis)
{
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect)
{
    GameObject& go = rect.GetGameObject();
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        auto* ignorer = dynamic_cast<ILayoutIgnorer*>(c);
        if (ignorer == nullptr) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->IsActiveAndEnabled()) continue;
        if (ignorer->IgnoreLayout()) return true;
    }
    return false;
}

} // namespace tilehost::engine
