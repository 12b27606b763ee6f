-- The lobby: the server's rooms in a scroll list (name, players, wind). Tapping a room selects
-- it and shows the Join button; Join asks the server for a seat and opens the table. The
-- voice button records a message from the microphone and plays it back.
local Log = Host.KSV.Log
local App = require("game.App")
local Button = require("game.Button")
local Model = require("game.Model")
local Net = require("game.net.Client")
local Sound = require("game.Sound")

local Lobby = class("game.screens.Lobby")

local LIST = "lobby.roomHandler.list"
local JOIN = "lobby.roomHandler.join"

local Object = Host.Engine.Object

-- Why a request failed, for the status line.
local function failure(reply)
    if not reply then
        return "the server did not answer"
    end
    return tostring(reply.error or ("code " .. tostring(reply.code)))
end

function Lobby:Start()
    local go = self.gameObject
    self.status = go:FindComp("Status", "Text")
    self.join = go:FindGO("JoinButton")
    self.voiceLabel = go:FindComp("VoiceButton/Label", "Text")
    self.list = go:FindComp("Rooms/RoomList", "ScrollList")
    go:FindComp("Player", "Text").text = Model.player or ""
    self.join:SetActive(false)
    self.list.OnChange:AddListener(function(index)
        self:Selected(index)
    end)
    Button.Wire(go, "JoinButton", function()
        self:Join()
    end)
    Button.Wire(go, "VoiceButton", function()
        self:Voice()
    end)
    self.pushes = {Net.On("onRoomsChanged", function(push)
        self:RoomChanged(push)
    end)}
    Sound.Music("lobby")
end

function Lobby:Open(args)
    Model.room = nil -- back from a table, or not yet at one
    if args and args.offline then
        self:Say("offline: no game server")
        return
    end
    self:Say("asking for the rooms…")
    Net.Request(LIST, {}, function(reply)
        if not reply or reply.code ~= 200 then
            self:Say("no rooms: " .. failure(reply))
            return
        end
        self:ShowRooms(reply.rooms)
    end)
end

function Lobby:Say(text)
    if not Object.IsNull(self.status) then
        self.status.text = text
    end
end

function Lobby:ShowRooms(rooms)
    Model.SetRooms(rooms)
    if Object.IsNull(self.list) then
        return -- the lobby closed meanwhile
    end
    -- The list binds its items a moment later and selects the first; the lobby starts with
    -- none chosen (Update takes the selection away once the items show the new rooms).
    self.ready, self.chosen = false, nil
    self.join:SetActive(false)
    self.binding = #rooms > 0
    self.list.DataProvider = Model.rooms
    Log.Info("Lobby", "{0} rooms in the list", {tostring(#rooms)})
    self:Say(#rooms .. " rooms · tap one, then Join")
end

function Lobby:Update()
    if self.binding then
        local first = self.list.transform:GetChild(0)
        local item = first and first.gameObject:GetComponent("ScrollListItem")
        if item and item.Data == Model.rooms[1] then
            self.binding = false
            self.list.SelectedIndex = -1
            self.ready = true
        end
    end
end

function Lobby:Selected(index)
    -- Until the list shows this lobby's rooms, a selection is the list's own, not a tap.
    if not self.ready then
        return
    end
    local room = index >= 0 and Model.rooms[index + 1] or nil
    self.chosen = room
    self.join:SetActive(room ~= nil)
    if room then
        Sound.Click()
        self:Say(string.format("%s (%d/4) · tap Join to sit down", room.name, room.players or 0))
        Log.Info("Lobby", "room {0} \"{1}\" chosen", {tostring(room.id), room.name})
    end
end

function Lobby:RoomChanged(push)
    local room = Model.SetPlayers(push.room, push.players)
    Log.Info("Lobby", "room {0} now has {1} players ({2} joined)",
        {tostring(push.room), tostring(push.players), tostring(push.by)})
    if room then
        -- The item showing it (if any) is bound again as the list scrolls; refresh it now.
        for i = 0, self.list.transform.childCount - 1 do
            local item = self.list.transform:GetChild(i).gameObject:GetComponent("ScrollListItem")
            if item and item.Data == room then
                item.Data = room
            end
        end
    end
end

function Lobby:Join()
    local room = self.chosen
    if not room or self.joining then
        return
    end
    self.joining = true
    self:Say("joining " .. room.name .. "…")
    Net.Request(JOIN, {room = room.id}, function(reply)
        self.joining = false
        if not reply or reply.code ~= 200 then
            self:Say("cannot join: " .. failure(reply))
            return
        end
        Model.room = reply.room
        Model.seat = reply.seat or 0
        Log.Info("Lobby", "joined room {0} as seat {1}", {tostring(reply.room.id), tostring(Model.seat)})
        App.Show("Table", reply)
    end)
end

function Lobby:Voice()
    if Sound.Recording() then
        local seconds = Sound.StopVoice()
        self.voiceLabel.text = "Voice 语音"
        self:Say(string.format("voice message of %.1f s", seconds or 0))
    elseif Sound.RecordVoice() then
        self.voiceLabel.text = "Stop 停止"
        self:Say("recording… tap again to send")
    else
        self:Say("no microphone")
    end
end

function Lobby:OnDestroy()
    for _, handle in ipairs(self.pushes or {}) do
        Net.Off(handle)
    end
end

return Lobby
