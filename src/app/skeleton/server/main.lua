-- The development game server (`tilehost serve server`): a route handler answers each request;
-- Host.DevServer also pushes, broadcasts, runs timers and kicks (see `tilehost api`).
local server = Host.DevServer

server.On("game.hello", function(session, msg)
    server.Log("hello from " .. tostring(msg.name) .. " on session " .. session)
    return { code = 200, greeting = "welcome, " .. tostring(msg.name) }
end)
