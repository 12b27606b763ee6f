-- The bootstrap's hooks as the host calls them, with a stand-in for the host component.
Host = { CSLuaEnvComponent = { Create = function() end } }
require("engine.LuaCSBridge")

local function component()
    return { gameObject = { name = "go" } }
end

test("a new component table is an instance whose ctor already sees both host objects", function()
    local Base = class("t.Base")
    local Derived = class("t.Derived", Base, "LuaHandComponent")
    local seen
    function Base:ctor() seen = self.gameObject.name end
    local host = component()
    local self = CSCallLua_NewLuaComponent("t.Derived", host)
    expect_eq(getmetatable(self), Derived)
    expect_eq(seen, "go")
    expect_true(self.component == host and self.gameObject == host.gameObject)
    expect_eq(CSCallLua_GetCompName("t.Derived"), "LuaHandComponent")
    expect_eq(CSCallLua_GetCompName("t.Base"), "LuaComponent")
    expect_true(CSCallLua_IsKindOf(self, "t.Base"))
    expect_false(CSCallLua_IsKindOf(CSCallLua_NewLuaComponent("t.Base", component()), "t.Derived"))
end)

test("a class not yet declared is loaded from its module, and a module without it is refused", function()
    package.preload["t.Loaded"] = function() return class("t.Loaded", nil, "LuaInputGestureComponent") end
    package.preload["t.Other"] = function() return class("t.Something") end
    expect_eq(CSCallLua_GetCompName("t.Loaded"), "LuaInputGestureComponent")
    expect_error(function() CSCallLua_NewLuaComponent("t.Other", component()) end,
                 "module 't.Other' does not declare the class t.Other")
    expect_error(function() CSCallLua_GetCompName("t.Other") end, "does not declare the class t.Other")
end)
