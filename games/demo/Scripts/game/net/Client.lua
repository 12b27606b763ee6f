-- The game-server client every screen uses:
--   Net.Request(route, msg, function(reply) end)   reply a table; nil on timeout or disconnect
--   Net.Notify(route, msg)
--   Net.On(route, function(push) end) -> handle, Net.Off(handle)
--   Net.On(Net.DISCONNECT, function(info) end): the session ended (info.error, a NetError code)
-- The server's address comes from the environment variable TILEHOST_SERVER ("host:port"),
-- which tilehost run sets when it starts the development server. Bodies are JSON; the
-- routes the server's handshake gives a proto arrive decoded all the same.
local Log = Host.KSV.Log
local json = require("rapidjson")
local Session = require("game.net.Session")

local Client = {}

--- The route Net.On hears when an established session ends: {error = a NetError code}.
Client.DISCONNECT = "disconnect"

--- Seconds a request waits for its answer.
Client.timeout = 10

local RESPONSE, PUSH = 2, 3

local net          -- the NetManagerCS of the session, nil before Connect
local nextId = 1   -- the id the manager gives the next request (it counts from 1, never 0)
local state = "idle" -- idle, connecting, up, offline
local waitingUp = {} -- Connect callbacks waiting for the session
local holding = false -- arrived messages wait (while a screen is being shown)

local session = Session.new({
    request = function(route, msg)
        local id = nextId
        nextId = nextId % 4294967295 + 1
        net:Request(route, msg, function() end)
        return id
    end,
    notify = function(route, msg)
        net:Notify(route, msg)
    end,
}, Client.timeout)

local function settle(ok, detail)
    local callbacks = waitingUp
    waitingUp = {}
    for _, cb in ipairs(callbacks) do
        cb(ok, detail)
    end
end

local function onMessage(kind, id, route, data)
    local ok, body = pcall(json.decode, data)
    if not ok or type(body) ~= "table" then
        Log.Waring("Net", "unreadable message on {0}: {1}", {route, tostring(body)})
        return
    end
    if kind == RESPONSE then
        session:Answer(id, body)
    elseif kind == PUSH then
        if not session:Push(route, body) then
            Log.Info("Net", "push {0} with no listener", {route})
        end
    end
end

--- The address the client connects to, nil when none is given.
function Client.Address()
    local address = os.getenv("TILEHOST_SERVER")
    local host, port = (address or ""):match("^(.+):(%d+)$")
    return host, port and tonumber(port)
end

--- "idle", "connecting", "up" or "offline" (no server given, or the session ended).
function Client.State()
    return state
end

--- Connects (once); done(true, user) when the session is up, done(false, why) when it cannot be.
function Client.Connect(done)
    if state == "up" then
        if done then done(true) end
        return
    end
    if done then
        waitingUp[#waitingUp + 1] = done
    end
    if state == "connecting" then
        return
    end
    local host, port = Client.Address()
    if not host then
        state = "offline"
        Log.Info("no game server given (TILEHOST_SERVER): offline", "Net")
        session:Closed()
        settle(false, "no game server given")
        return
    end
    state = "connecting"
    session.timeout = Client.timeout
    net = Host.NetManagerCS()
    nextId = 1
    net:SetProtoModel(Host.QuinceClientProtoMode.Json)
    net.Pause = holding
    net:RegProcessMessage(onMessage)
    net:RegDisconnect(function(err)
        Log.Waring("disconnected from the game server (error " .. err .. ")", "Net")
        local wasUp = state == "up"
        state = "offline"
        session:Closed()
        if wasUp then
            session:Push(Client.DISCONNECT, {error = err})
        else
            settle(false, "cannot reach the game server (error " .. err .. ")")
        end
    end)
    net:OnJson(Host.NetEventName.EConnected, function(user)
        Log.Info("connected to " .. tostring(user.server), "Net")
        state = "up"
        session:Opened()
        settle(true, user)
    end)
    Log.Info("connecting to " .. host .. ":" .. port, "Net")
    net:InitClient(host, port)
end

--- Sends a request; a request made before the session is up waits for it (and connects).
function Client.Request(route, msg, cb)
    if state == "offline" then
        if cb then cb(nil) end
        return
    end
    session:Request(route, msg, cb)
    if state == "idle" then
        Client.Connect()
    end
end

function Client.Notify(route, msg)
    if state == "offline" then
        return
    end
    session:Notify(route, msg)
    if state == "idle" then
        Client.Connect()
    end
end

function Client.On(route, fn)
    return session:On(route, fn)
end

function Client.Off(handle)
    return session:Off(handle)
end

--- While on, arrived answers and pushes wait, to be handled in order once it is off again (App
--- holds them while a new screen starts, so the screen hears everything from its Open on).
function Client.Hold(on)
    holding = on and true or false
    if net then
        net.Pause = holding
    end
end

--- Called every frame with the time in seconds: requests past their time limit get nil.
function Client.Update(now)
    session:Tick(now)
end

return Client
