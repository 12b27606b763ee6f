-- Talks to the development server in server/ when one is given: start it with
-- `tilehost serve server`, then run the game with TILEHOST_SERVER=127.0.0.1:PORT.
local Log = Host.KSV.Log

local Server = {}

function Server.Connect()
    local host, port = (os.getenv("TILEHOST_SERVER") or ""):match("^(.+):(%d+)$")
    if not host then
        Log.Info("no game server given (TILEHOST_SERVER=host:port); playing offline", "Server")
        return
    end
    local net = Host.NetManagerCS()
    net:SetProtoModel(Host.QuinceClientProtoMode.Json)
    net:RegProcessMessage(function(type, id, route, data)
        Log.Info("Server", "{0}: {1}", { route, data })
    end)
    net:OnJson(Host.NetEventName.EConnected, function()
        net:Request("game.hello", { name = "player" }, function() end)
    end)
    net:InitClient(host, tonumber(port))
end

return Server
