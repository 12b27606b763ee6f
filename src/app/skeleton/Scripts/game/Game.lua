-- The game's first script component: Scenes/Main.json binds it to the object "DOV/Game" (a
-- LuaComponent whose luaScriptName is "game.Game"). The host calls Awake, OnEnable, Start,
-- Update and OnDestroy on it; `self.gameObject` is its object. Edit it while
-- `tilehost run . --watch` runs and the scene reloads with the new code.
local Log = Host.KSV.Log
local notifications = Host.PLOV.NotificationManager.Instance

local Game = class("game.Game")

function Game:Awake()
    self.frames = 0
    -- Notifications are delivered once per frame by the boot component `main` on "DOV".
    notifications:Subscribe("game.ready", function(msg)
        Log.Info("notified: " .. msg.MsgName, "Game")
    end)
end

function Game:Start()
    Log.Info("hello from " .. self.gameObject.name, "Game")
    notifications:Notify("game.ready")
    require("game.Server").Connect()
end

function Game:Update()
    self.frames = self.frames + 1
    if self.frames % 600 == 0 then
        Log.Info("Game", "{0} frames", { self.frames })
    end
end

function Game:OnDestroy()
    Log.Info("goodbye after " .. self.frames .. " frames", "Game")
end

return Game
