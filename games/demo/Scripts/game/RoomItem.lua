-- One room of the lobby's room list: a ScrollListItem whose data is the room table the server
-- sent ({id, name, players}). The list re-binds the item as it scrolls; the item only shows.
local RoomItem = class("game.RoomItem", nil, "Components.ScrollListItem")

local Color = Host.Engine.Color
local CHOSEN = Color(0.93, 0.78, 0.36, 0.95)
local PLAIN = Color(0.08, 0.28, 0.18, 0.85)

function RoomItem:OnInit()
    self.image = self.gameObject:GetComponent("Image")
    self.label = self.gameObject.transform:GetChild(0).gameObject:GetComponent("Text")
end

function RoomItem:OnData()
    local room = self.component.Data
    if self.label and room then
        self.label.text = string.format("%s   %d/4", room.name, room.players)
    end
end

function RoomItem:OnSelectChange(selected)
    if self.image then
        self.image.color = selected and CHOSEN or PLAIN
    end
end

return RoomItem
