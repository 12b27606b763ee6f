-- The lobby's room list: the scene's ScrollList "RoomList" shows the rooms the game server
-- lists; choosing one is logged, a push about a room updates its entry.
local Log = Host.KSV.Log

local RoomList = {}

local rooms = {}
local list

local function theList()
    if not list then
        local go = Host.Engine.GameObject.Find("RoomList")
        list = go and go:GetComponent("ScrollList")
        if list then
            list.OnChange:AddListener(function(index)
                local room = list.SelectedItem
                if room then
                    Log.Info("Lobby", "room {0} \"{1}\" chosen", {tostring(room.id), room.name})
                end
            end)
        end
    end
    return list
end

--- Shows the rooms (an array of {id, name, players}) from the first one.
function RoomList.Show(newRooms)
    rooms = newRooms
    local view = theList()
    if not view then
        Log.Waring("the scene has no RoomList", "Lobby")
        return
    end
    view.DataProvider = rooms
    Log.Info("Lobby", "{0} rooms in the list", {tostring(#rooms)})
end

--- A room's player count changed; the list shows it when the room is bound next.
function RoomList.Update(roomId, players)
    for _, room in ipairs(rooms) do
        if room.id == roomId then
            room.players = players
        end
    end
end

return RoomList
