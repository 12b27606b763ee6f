#pragma once
// Lua for UI tests driven from scripts: `E` for Host.Engine, `ui(name, parent, x, y, w, h)` making a
// UI object by anchored position and size (100x100 at the origin by default), and `canvas`, a
// screen canvas with a raycaster.
namespace tilehost::test {

inline constexpr const char* kUiScriptHelpers = R"(
    E = Host.Engine
    function ui(name, parent, x, y, w, h)
        local go = E.GameObject(name)
        go:AddComponent('RectTransform')
        if parent then go.transform:SetParent(parent.transform) end
        local rt = go.transform
        rt.sizeDelta = E.Vector2(w or 100, h or 100)
        rt.anchoredPosition = E.Vector2(x or 0, y or 0)
        return go
    end
    canvas = ui('Canvas')
    canvas:AddComponent('UI.Canvas')
    canvas:AddComponent('UI.GraphicRaycaster')
)";

} // namespace tilehost::test
