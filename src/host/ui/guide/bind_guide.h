#pragma once
namespace tilehost::engine {
class ComponentRegistry;
}
namespace tilehost::lua {
class Registry;
}
namespace tilehost::host {
void RegisterGuideComponents(engine::ComponentRegistry& registry);
// Script surface of the tutorial mask: GuideHighlightMask, GuidePostEvent.
void BindGuide(lua::Registry& r);
} // namespace tilehost::host
