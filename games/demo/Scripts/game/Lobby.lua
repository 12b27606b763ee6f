-- The demo's lobby: it reports its life cycle, counts frames, starts the game-server client and
-- plays the demo's sounds.
local Log = Host.KSV.Log
local Sound = require("game.Sound")

local Lobby = class("game.Lobby")

function Lobby:Awake()
    -- The log console: the back-quote key, Escape or a shake of the phone opens it.
    Host.KSV.Console.GetInstance()
    self.frames = 0
    Log.Info("lobby awake on " .. self.gameObject.name, "Lobby")
end

function Lobby:OnEnable()
    Log.Info("lobby enabled", "Lobby")
end

function Lobby:Start()
    Log.Info("lobby started", "Lobby")
    self:ShowTable()
    require("game.NetClient").Start("demo player")
    Sound.Start()
end

-- The lobby's look comes from asset bundles (Bundles/ in the game folder, built by make run).
function Lobby:ShowTable()
    local res = Host.ResManager.GetInstance()
    local logo = res:LoadTexture("UI/logo")
    Log.Info("Lobby", "logo texture {0}x{1} from its bundle", { logo.width, logo.height })
    local canvas = Host.Engine.GameObject.Find("Canvas")
    local panel = res:LoadUI("UI/LobbyPanel", canvas.transform)
    Log.Info("Lobby", "table {0} under {1}; bundles open: {2}",
        { panel.name, canvas.name, table.concat(res:GetAllABList(), ", ") })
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
