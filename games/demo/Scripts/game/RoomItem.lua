-- One room of the lobby's list: a ScrollListItem whose data is the room the server listed
-- ({id, name, players, wind}). The list binds the item again as it scrolls; the item only shows.
local RoomItem = class("game.RoomItem", nil, "Components.ScrollListItem")

local Color = Host.Engine.Color
local CHOSEN = Color(0.93, 0.78, 0.36, 0.95)
local PLAIN = Color(0.08, 0.28, 0.18, 0.85)
local GOLD = Color(0.93, 0.78, 0.36, 1)
local DARK = Color(0.15, 0.1, 0.05, 1)
local LIGHT = Color(1, 0.97, 0.88, 1)
local PALE = Color(0.85, 0.95, 0.85, 1)

--- The wind of a room (1-4) as its character.
RoomItem.winds = {"東", "南", "西", "北"}

--- The texts an item shows for a room: name, players, wind.
function RoomItem.Texts(room)
    return room.name, string.format("%d/4", room.players or 0), RoomItem.winds[room.wind] or ""
end

function RoomItem:OnInit()
    local go = self.gameObject
    self.image = go:GetComponent("Image")
    self.name = go:FindComp("Name", "Text")
    self.players = go:FindComp("Players", "Text")
    self.wind = go:FindComp("Wind", "Text")
end

function RoomItem:OnData()
    local room = self.component.Data
    if self.name and room then
        self.name.text, self.players.text, self.wind.text = RoomItem.Texts(room)
    end
end

function RoomItem:OnSelectChange(selected)
    if self.image then
        self.image.color = selected and CHOSEN or PLAIN
        self.wind.color = selected and DARK or GOLD
        self.name.color = selected and DARK or LIGHT
        self.players.color = selected and DARK or PALE
    end
end

return RoomItem
