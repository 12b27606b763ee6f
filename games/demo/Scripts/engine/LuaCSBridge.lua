-- The bootstrap module: a small class system, and the three hooks through which the host
-- gives every script-bound component its table. A Lua class lives in the module of its name
-- ("game.Lobby" is Scripts/game/Lobby.lua) and is declared with class(name [, base [, component]]).

local classes = {}
local setmetatable = setmetatable

--- Declares a class. `component` names the host component class its instances need
--- (inherited from the base; "LuaComponent" by default).
function class(name, base, component)
    local cls = {}
    cls.__index = cls
    cls.__name = name
    cls.super = base
    cls.__component = component or (base and base.__component) or "LuaComponent"
    if base then
        setmetatable(cls, { __index = base })
    end
    function cls.new(...)
        local self = setmetatable({}, cls)
        if self.ctor then
            self:ctor(...)
        end
        return self
    end
    classes[name] = cls
    return cls
end

local function classNamed(name)
    local cls = classes[name] or require(name)
    if type(cls) ~= "table" or cls.__name ~= name then
        error("module '" .. name .. "' does not declare the class " .. name, 2)
    end
    return cls
end

-- Called once per spawned component: the instance is made with its two fields in one go (one
-- allocation of the right size), and a class already known skips the module lookup.
function CSCallLua_NewLuaComponent(name, component)
    local cls = classes[name] or classNamed(name)
    local self = setmetatable({ component = component, gameObject = component.gameObject }, cls)
    local ctor = cls.ctor -- the class's or a base's: the instance holds only the two fields above
    if ctor then
        ctor(self)
    end
    return self
end

function CSCallLua_GetCompName(name)
    local cls = classes[name] or classNamed(name)
    return cls.__component
end

function CSCallLua_IsKindOf(self, name)
    local cls = getmetatable(self)
    while cls do
        if cls.__name == name then
            return true
        end
        cls = cls.super
    end
    return false
end

Host.CSLuaEnvComponent.Create()
