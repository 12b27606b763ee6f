-- Watches the demo's first screens from inside the game and plays the lobby as a player would:
-- reports the login screen (the test's scripted input taps its button), waits for the lobby to
-- list the server's rooms, taps a room and sees the Join button, then opens the lobby again as
-- the table does when a round is over. Each step prints a "driver:" line for the test to read;
-- "driver: done" ends the script.
local App = require("game.App")
local Model = require("game.Model")

local Find = Host.Engine.GameObject.Find

local Steps = require("test.Steps")
local say = Steps.Say

-- The texts a list item shows, joined.
local function itemText(item)
    local parts = {}
    for _, name in ipairs({"Wind", "Name", "Players"}) do
        parts[#parts + 1] = item:FindComp(name, "Text").text
    end
    return table.concat(parts, " ")
end

local steps = {
    function()
        if App.Current() ~= "Login" or not Find("Overlay/Login/LoginButton") then
            return false
        end
        say("login screen, tutorial " .. (Find("Overlay/Login/Guide") and "shown" or "not shown"))
        return true
    end,
    function(self)
        local list = Find("Overlay/Lobby/Rooms/RoomList")
        if App.Current() ~= "Lobby" or not list or #Model.rooms == 0 then
            return false
        end
        local first = list.transform:GetChild(0).gameObject
        local scroll = list:GetComponent("ScrollList")
        if not first.activeSelf or itemText(first):match("^%s*$") or scroll.SelectedIndex ~= -1 then
            return false -- the list has not bound the rooms yet
        end
        say(string.format("lobby of %s: %d rooms listed, %d in the list, first item \"%s\"",
            Model.player, #Model.rooms, scroll.ItemCount, itemText(first)))
        say("join button " .. (Find("Overlay/Lobby/JoinButton") and "shown" or "hidden"))
        self.room = list.transform:GetChild(2).gameObject
        self.room:GetComponent("Toggle").isOn = true
        return true
    end,
    function(self)
        local list = Find("Overlay/Lobby/Rooms/RoomList"):GetComponent("ScrollList")
        say(string.format("tapped \"%s\": selected %d, join button %s", itemText(self.room),
            list.SelectedIndex, Find("Overlay/Lobby/JoinButton") and "shown" or "hidden"))
        App.Show("Lobby")
        return true
    end,
    function()
        local list = Find("Overlay/Lobby/Rooms/RoomList")
        local scroll = list and list:GetComponent("ScrollList")
        if not scroll or scroll.ItemCount == 0 or scroll.SelectedIndex ~= -1 then
            return false
        end
        say("lobby again, join button " .. (Find("Overlay/Lobby/JoinButton") and "shown" or "hidden"))
        say("done")
        return true
    end,
}

return Steps.Driver("test.LoginDriver", steps)
