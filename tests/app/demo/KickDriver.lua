-- Logs in, asks the test's extra server route to kick this session once the lobby shows its
-- rooms, and logs in again from the login screen the demo falls back to. "driver:" lines as in
-- LoginDriver.lua.
local App = require("game.App")
local Model = require("game.Model")
local Net = require("game.net.Client")

local Find = Host.Engine.GameObject.Find

local Steps = require("test.Steps")
local say = Steps.Say

local function loginShown()
    return App.Current() == "Login" and Find("Overlay/Login/LoginButton") ~= nil
end

local function lobbyListed()
    return App.Current() == "Lobby" and #Model.rooms > 0
end

local function tapLogin()
    Host.KSV.UIExtent.GetUIListener(Find("Overlay/Login/LoginButton"), nil):OnPointerClick()
end

local steps = {
    function()
        if not loginShown() then return false end
        tapLogin()
        return true
    end,
    function()
        if not lobbyListed() then return false end
        say("in the lobby, session " .. Net.State())
        Net.Request("test.kickMe", {}, function() end)
        return true
    end,
    function()
        if not loginShown() then return false end
        say("back on the login screen: " .. Find("Overlay/Login/Status"):GetComponent("Text").text)
        Model.rooms = {}
        tapLogin()
        return true
    end,
    function()
        if not lobbyListed() then return false end
        say("in the lobby again, session " .. Net.State())
        say("done")
        return true
    end,
}

return Steps.Driver("test.KickDriver", steps)
