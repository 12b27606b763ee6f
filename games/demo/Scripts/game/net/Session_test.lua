-- The session's bookkeeping against a recording stand-in for the socket.
local Session = require("game.net.Session")

-- A session whose requests are numbered from 1 and written down, as the socket would send them.
local function session(timeout)
    local sent, ids = {}, 0
    local s = Session.new({
        request = function(route, msg)
            sent[#sent + 1] = {route = route, msg = msg}
            ids = ids + 1
            return ids
        end,
        notify = function(route, msg)
            sent[#sent + 1] = {route = route, msg = msg, notify = true}
        end,
    }, timeout)
    return s, sent
end

test("what is asked before the session is up goes out in order once it is", function()
    local s, sent = session()
    local replies = {}
    s:Request("a", {n = 1}, function(r) replies[#replies + 1] = r end)
    s:Notify("b", {n = 2})
    s:Request("c", nil, function(r) replies[#replies + 1] = r end)
    expect_eq(#sent, 0)
    s:Opened()
    expect_eq(sent, {{route = "a", msg = {n = 1}}, {route = "b", msg = {n = 2}, notify = true},
                     {route = "c", msg = {}}})
    -- Answers by id, whatever order they arrive in.
    expect_true(s:Answer(2, {code = 200, who = "c"}))
    expect_true(s:Answer(1, {code = 200, who = "a"}))
    expect_eq(replies, {{code = 200, who = "c"}, {code = 200, who = "a"}})
    expect_eq(s:Waiting(), 0)
end)

test("a request past its time limit gets nil once, and its late answer is dropped", function()
    local s = session(5)
    s:Opened()
    local got = {}
    s:Tick(100)
    s:Request("slow", {}, function(r) got[#got + 1] = r or "nil" end)
    s:Tick(104.9)
    expect_eq(got, {})
    s:Tick(105)
    expect_eq(got, {"nil"})
    expect_false(s:Answer(1, {code = 200}))
    s:Tick(200)
    expect_eq(got, {"nil"})
end)

test("when the session ends every request still waiting hears nil, in the order they were made", function()
    local s = session()
    s:Opened()
    local order = {}
    for _, name in ipairs({"x", "y", "z"}) do
        s:Request(name, {}, function(r) order[#order + 1] = name .. ":" .. (r and r.code or "nil") end)
    end
    s:Answer(2, {code = 200})
    s:Closed()
    expect_eq(order, {"y:200", "x:nil", "z:nil"})
    -- Down again: requests wait for the next session, and a close answers them too.
    local later
    s:Request("w", {}, function(r) later = r == nil and "nil" or r end)
    s:Closed()
    expect_eq(later, "nil")
end)

test("pushes reach the route's listeners until they are taken off", function()
    local s = session()
    local heard = {}
    local a = s:On("onX", function(p) heard[#heard + 1] = "a" .. p.n end)
    s:On("onX", function(p) heard[#heard + 1] = "b" .. p.n end)
    expect_true(s:Push("onX", {n = 1}))
    expect_true(s:Off(a))
    expect_false(s:Off(a))
    s:Push("onX", {n = 2})
    expect_false(s:Push("onY", {n = 3}))
    expect_eq(heard, {"a1", "b1", "b2"})
end)

test("a listener added or removed while a push is handled takes effect from the next push", function()
    local s = session()
    local heard, second = {}, nil
    local first
    first = s:On("p", function()
        heard[#heard + 1] = "first"
        s:Off(first)
        second = second or s:On("p", function() heard[#heard + 1] = "second" end)
    end)
    s:On("p", function() heard[#heard + 1] = "other" end)
    s:Push("p", {})
    s:Push("p", {})
    expect_eq(heard, {"first", "other", "other", "second"})
end)
