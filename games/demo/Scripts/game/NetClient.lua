-- The demo's game-server client: logs in, lists the rooms and hears when a room changes.
-- The server's address comes from the environment variable TILEHOST_SERVER ("host:port"),
-- which scripts/run-game sets when it starts the development server.
local Log = Host.KSV.Log
local json = require("rapidjson")

local NetClient = {}

local LOGIN = "connector.entryHandler.login"
local LIST = "lobby.roomHandler.list"

local net
local handlers = {}

handlers[LOGIN] = function(reply)
    if reply.code ~= 200 then
        Log.Waring("login refused: " .. tostring(reply.error), "Net")
        return
    end
    Log.Info("logged in as " .. reply.player, "Net")
    net:Request(LIST, {}, function() end)
end

handlers[LIST] = function(reply)
    Log.Info("Net", "{0} rooms listed", {tostring(#reply.rooms)})
    require("game.RoomList").Show(reply.rooms)
end

handlers.onRoomsChanged = function(push)
    require("game.RoomList").Update(push.room, push.players)
    Log.Info("Net", "push: room {0} now has {1} players ({2} joined)",
             {tostring(push.room), tostring(push.players), push.by})
end

local function onMessage(type, id, route, data)
    local handler = handlers[route]
    if handler then
        handler(json.decode(data))
    else
        Log.Info("unhandled message " .. route .. " " .. data, "Net")
    end
end

--- Connects when a server is given; returns whether it tried.
function NetClient.Start(name)
    local address = os.getenv("TILEHOST_SERVER")
    local host, port = (address or ""):match("^(.+):(%d+)$")
    if not host then
        Log.Info("no game server given (TILEHOST_SERVER); the lobby stays offline", "Net")
        return false
    end
    net = Host.NetManagerCS()
    -- Requests are sent by the client itself; every answer comes back through onMessage.
    net:SetProtoModel(Host.QuinceClientProtoMode.Json)
    net:RegProcessMessage(onMessage)
    net:RegDisconnect(function(err)
        Log.Waring("disconnected from the game server (error " .. err .. ")", "Net")
    end)
    net:OnJson(Host.NetEventName.EConnected, function(user)
        Log.Info("connected to " .. tostring(user.server), "Net")
        net:Request(LOGIN, {name = name}, function() end)
    end)
    Log.Info("connecting to " .. address, "Net")
    net:InitClient(host, tonumber(port))
    return true
end

return NetClient
