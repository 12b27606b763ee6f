-- What the game knows of the player and the lobby, shared by the screens:
--   Model.player  the name the server logged us in as (nil before the login)
--   Model.rooms   the rooms the lobby lists: array of {id, name, players, wind}
--   Model.room    the room joined ({id, name}), nil in the lobby
--   Model.seat    the player's seat at the table (always 0)
local Model = {
    player = nil,
    rooms = {},
    room = nil,
    seat = 0,
}

local byId = {}

--- Replaces the room list (the server's `rooms` array).
function Model.SetRooms(rooms)
    Model.rooms = rooms or {}
    byId = {}
    for _, room in ipairs(Model.rooms) do
        byId[room.id] = room
    end
end

--- The listed room of that id, nil when there is none.
function Model.Room(id)
    return byId[id]
end

--- A room's player count changed; returns the room, nil when it is not listed.
function Model.SetPlayers(id, players)
    local room = byId[id]
    if room then
        room.players = players
    end
    return room
end

--- Forgets everything (logged out).
function Model.Reset()
    Model.player, Model.room, Model.seat = nil, nil, 0
    Model.SetRooms({})
end

return Model
