#pragma once
namespace tilehost::engine {
class ComponentRegistry;
}
namespace tilehost::lua {
class Registry;
}
namespace tilehost::host {
void RegisterUiCommonComponents(engine::ComponentRegistry& registry);
// Script surface of the UI lookups and listeners: KSV.UIEventListener, KSV.UIExtent,
// KSV.GameObjectExt, AtlasAsset.
void BindUiCommon(lua::Registry& r);
} // namespace tilehost::host
