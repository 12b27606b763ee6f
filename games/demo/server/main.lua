-- The demo's game server: log in, list the rooms, join one and play a round against three bots.
-- The rules live in mahjong/ (pure Lua, tested by `tilehost test games/demo`); this file only
-- wires them to routes, pushes and timers.
local server = Host.DevServer
local json = require("rapidjson")
local lobby = require("lobby")
local game = require("mahjong.game")

-- server.json sits beside this file: "seed" shuffles the walls, "botDelay" paces the bots.
local folder = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local config
do
    local file = assert(io.open(folder .. "server.json"))
    config = json.decode(file:read("a"))
    file:close()
end
local SEED = math.tointeger(config.seed) or 1
local BOT_DELAY = tonumber(config.botDelay) or 0.15

local rooms = lobby.rooms()
local players = {} -- session → name
local tables = {}  -- session → {game, rounds played, totals}

local function bad(text)
    return {code = 400, error = text}
end

local function leaveTable(session)
    local seat = tables[session]
    if seat and seat.game then seat.game:stop() end
    if seat then seat.game = nil end
end

server.OnConnect(function(session)
    server.Log("session " .. session .. " shook hands")
end)

server.OnDisconnect(function(session)
    leaveTable(session)
    players[session], tables[session] = nil, nil
end)

server.On("connector.entryHandler.login", function(session, msg)
    if type(msg.name) ~= "string" or msg.name == "" then
        return bad("a name is needed")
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

-- A table of its own for the player: seat 0, three bots; the round starts right after the reply.
-- The n-th round of a session is shuffled from seed + n - 1.
server.On("lobby.roomHandler.join", function(session, msg)
    local name = players[session]
    if not name then return {code = 401, error = "log in first"} end
    local room = rooms[math.tointeger(msg.room) or 0]
    if not room then return bad("no such room: " .. tostring(msg.room)) end
    leaveTable(session)
    local seat = tables[session] or {rounds = 0, totals = {0, 0, 0, 0}}
    tables[session] = seat
    seat.rounds = seat.rounds + 1
    seat.game = game.new{
        seed = SEED + seat.rounds - 1, room = room.id, player = name, totals = seat.totals, botDelay = BOT_DELAY,
        push = function(route, push) server.Push(session, route, push) end,
        log = server.Log,
        after = server.After,
        onEnd = function(result) seat.totals = result.totals end,
    }
    local started = seat.game
    server.After(0, function()
        if seat.game == started then started:start() end
    end)
    return {code = 200, room = {id = room.id, name = room.name}, seat = game.PLAYER_SEAT, players = started.players}
end)

local function atTable(session, move)
    local seat = tables[session]
    if not (seat and seat.game) then return bad("not at a table") end
    local ok, err = move(seat.game)
    if not ok then return bad(err) end
    return {code = 200}
end

server.On("table.tableHandler.discard", function(session, msg)
    return atTable(session, function(g) return g:discard(msg.tile) end)
end)

server.On("table.tableHandler.claim", function(session, msg)
    return atTable(session, function(g) return g:claim(msg.action) end)
end)

server.On("table.tableHandler.leave", function(session)
    leaveTable(session)
    return {code = 200}
end)

server.On("lobby.chat", function(session, msg)
    server.Broadcast("onChat", {from = players[session] or "?", text = tostring(msg.text)})
end)
