-- The demo's game server: log in, list rooms, and a push to every player when a room fills up.
local server = Host.DevServer

local rooms = {}
local winds = {"East Wind", "South Wind", "West Wind", "North Wind"}
for i = 1, 24 do
    rooms[i] = {id = i, name = winds[(i - 1) % 4 + 1] .. " " .. ((i - 1) // 4 + 1), players = (i * 7) % 5}
end
local players = {}

server.OnConnect(function(session)
    server.Log("session " .. session .. " shook hands")
end)

server.OnDisconnect(function(session)
    players[session] = nil
end)

server.On("connector.entryHandler.login", function(session, msg)
    if type(msg.name) ~= "string" or msg.name == "" then
        return {code = 400, error = "a name is needed"}
    end
    players[session] = msg.name
    server.Log(msg.name .. " logged in on session " .. session)
    -- A moment later the lobby changes and every player hears of it.
    server.After(0.5, function()
        rooms[3].players = rooms[3].players + 1
        server.Broadcast("onRoomsChanged", {room = rooms[3].id, players = rooms[3].players,
                                            by = msg.name})
    end)
    return {code = 200, player = msg.name}
end)

-- Answered in the binary body encoding: server.json gives this route a proto.
server.On("lobby.roomHandler.list", function(session)
    if not players[session] then
        return {code = 401, rooms = {}}
    end
    return {code = 200, rooms = rooms}
end)

server.On("lobby.chat", function(session, msg)
    server.Broadcast("onChat", {from = players[session] or "?", text = tostring(msg.text)})
end)
