-- The bookkeeping of one game-server session, apart from the socket: requests waiting for
-- their answer by request id, their time limits, requests held back until the session is up,
-- and the listeners of pushes. `send` is {request = function(route, msg) -> id,
-- notify = function(route, msg)}.
local Session = {}
Session.__index = Session

--- A session that sends through `send`; a request unanswered after `timeout` seconds gets nil.
function Session.new(send, timeout)
    return setmetatable({
        send = send,
        timeout = timeout or 10,
        up = false,
        waiting = {},  -- request id -> {cb, deadline}
        held = {},     -- requests and notifies made before the session was up
        listeners = {},-- route -> array of handles
        now = 0,
    }, Session)
end

-- Ids in the order the requests went out, so callbacks run in a fixed order.
local function sortedIds(t)
    local ids = {}
    for id in pairs(t) do
        ids[#ids + 1] = id
    end
    table.sort(ids)
    return ids
end

local function call(cb, reply)
    if cb then
        cb(reply)
    end
end

function Session:Request(route, msg, cb)
    if not self.up then
        self.held[#self.held + 1] = {route = route, msg = msg or {}, cb = cb, request = true}
        return
    end
    local id = self.send.request(route, msg or {})
    self.waiting[id] = {cb = cb, deadline = self.now + self.timeout}
end

function Session:Notify(route, msg)
    if not self.up then
        self.held[#self.held + 1] = {route = route, msg = msg or {}}
        return
    end
    self.send.notify(route, msg or {})
end

--- Calls fn(push) for every push on route; returns the handle Off takes.
function Session:On(route, fn)
    local handle = {route = route, fn = fn}
    local list = self.listeners[route]
    if not list then
        list = {}
        self.listeners[route] = list
    end
    list[#list + 1] = handle
    return handle
end

function Session:Off(handle)
    local list = handle and self.listeners[handle.route]
    if not list then
        return false
    end
    for i, h in ipairs(list) do
        if h == handle then
            table.remove(list, i)
            return true
        end
    end
    return false
end

--- The session is up: what was held back goes out in order.
function Session:Opened()
    self.up = true
    local held = self.held
    self.held = {}
    for _, r in ipairs(held) do
        if r.request then
            self:Request(r.route, r.msg, r.cb)
        else
            self:Notify(r.route, r.msg)
        end
    end
end

--- The session ended (or never came up): every request still waiting gets nil.
function Session:Closed()
    self.up = false
    local waiting, held = self.waiting, self.held
    self.waiting, self.held = {}, {}
    for _, r in ipairs(held) do
        if r.request then
            call(r.cb, nil)
        end
    end
    for _, id in ipairs(sortedIds(waiting)) do
        call(waiting[id].cb, nil)
    end
end

--- The answer to request `id`; one that is no longer waited for (late) is dropped.
function Session:Answer(id, reply)
    local w = self.waiting[id]
    if not w then
        return false
    end
    self.waiting[id] = nil
    call(w.cb, reply)
    return true
end

--- A push on route: every listener hears it (those added meanwhile from the next push on).
function Session:Push(route, push)
    local list = self.listeners[route]
    if not list or #list == 0 then
        return false
    end
    local copy = {table.unpack(list)}
    for _, h in ipairs(copy) do
        h.fn(push)
    end
    return true
end

--- The clock moved to `now` (seconds): requests past their time limit get nil.
function Session:Tick(now)
    self.now = now
    local late = {}
    for id, w in pairs(self.waiting) do
        if w.deadline <= now then
            late[id] = w
        end
    end
    for _, id in ipairs(sortedIds(late)) do
        self.waiting[id] = nil
        call(late[id].cb, nil)
    end
end

--- How many requests wait for an answer.
function Session:Waiting()
    return #sortedIds(self.waiting) + #self.held
end

return Session
