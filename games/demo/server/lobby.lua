-- The lobby's rooms: 1,000 of them, each with a name, a count of players seated and its wind
-- (1-4: East, South, West, North). The same list on every start.
local lobby = {}

lobby.ROOMS = 1000
local FLOWERS = {"Plum", "Orchid", "Bamboo", "Chrysanthemum"}

function lobby.rooms()
    local rooms = {}
    for id = 1, lobby.ROOMS do
        rooms[id] = {id = id, name = FLOWERS[(id - 1) % 4 + 1] .. " Hall " .. id, players = (id * 7) % 4,
                     wind = (id - 1) // 4 % 4 + 1}
    end
    return rooms
end

return lobby
