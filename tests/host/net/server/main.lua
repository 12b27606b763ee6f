-- Routes for the network manager tests.
local server = Host.DevServer
requests = {}
server.On("area.echo", function(session, msg, route)
    requests[#requests + 1] = route
    return {echo = msg}
end)
server.On("area.kickme", function(session) server.Kick(session) end)
