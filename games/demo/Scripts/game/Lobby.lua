-- The demo's lobby: it reports its life cycle, counts frames, starts the game-server client and
-- plays the demo's sounds.
local Log = Host.KSV.Log
local Sound = require("game.Sound")

local Lobby = class("game.Lobby")

function Lobby:Awake()
    self.frames = 0
    Log.Info("lobby awake on " .. self.gameObject.name, "Lobby")
end

function Lobby:OnEnable()
    Log.Info("lobby enabled", "Lobby")
end

function Lobby:Start()
    Log.Info("lobby started", "Lobby")
    require("game.NetClient").Start("demo player")
    Sound.Start()
end

function Lobby:Update()
    self.frames = self.frames + 1
    Sound.Update(self.frames)
    if self.frames % 300 == 0 then
        Log.Info("Lobby", "{0} frames in the lobby", { self.frames })
    end
end

function Lobby:OnDestroy()
    Log.Info("lobby closed after " .. self.frames .. " frames", "Lobby")
end

return Lobby
