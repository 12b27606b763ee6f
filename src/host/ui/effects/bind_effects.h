#pragma once
namespace tilehost::engine {
class ComponentRegistry;
}
namespace tilehost::lua {
class Registry;
}
namespace tilehost::host {
void RegisterEffectComponents(engine::ComponentRegistry& registry);
// Script surface of the visual effects: ButtonEffect, Gradient, Gradient2, SpriteAnimation,
// UISpriteAnimation.
void BindEffects(lua::Registry& r);
} // namespace tilehost::host
