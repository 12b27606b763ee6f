-- Everything on the table but the player's hand: each seat's name, wind and score, the other
-- seats' concealed tiles as backs, every seat's discards and claimed pungs, and the wall count.
-- Tile objects are made from the screen's templates when first needed and kept for reuse.
local Layout = require("game.table.Layout")
local TileArt = require("game.table.TileArt")
local Tiles = require("game.table.Tiles")

local Board = {}
Board.__index = Board

local Vector3 = Host.Engine.Vector3

--- `root` is the table screen's object; `faceTemplate` and `backTemplate` are inactive tiles.
function Board.new(root, faceTemplate, backTemplate)
    local self = setmetatable({}, Board)
    self.root = root
    self.faceTemplate, self.backTemplate = faceTemplate, backTemplate
    self.wall = root:GetUIComponent("Wall", "UI.Text")
    self.seats = {}
    for seat = 0, 3 do
        self.seats[seat] = {
            info = root:GetUIComponent("Info/Seat" .. seat, "UI.Text"),
            discards = { parent = root:FindGO("Discards/Seat" .. seat).transform, tiles = {}, shown = 0 },
            melds = { parent = root:FindGO("Melds/Seat" .. seat).transform, tiles = {}, shown = 0 },
            backs = seat > 0 and { parent = root:FindGO("Seat" .. seat).transform, tiles = {}, shown = 0 } or nil,
            codes = {}, -- the discards' codes
            meldCodes = {},
        }
    end
    return self
end

-- The tile `index` of a row of tiles, made when first needed (`size` {w, h}: not the template's).
local function tileOf(row, index, template, size)
    local tile = row.tiles[index]
    if not tile then
        local object = Host.Engine.Object.Instantiate(template, row.parent)
        object.name = "Tile" .. index
        if size then
            object.transform.sizeDelta = Host.Engine.Vector2(size.w, size.h)
        end
        tile = { object = object, image = object:GetComponent("UI.Image"),
                 label = object.transform:Find("Label") and object:GetUIComponent("Label", "UI.Text") }
        row.tiles[index] = tile
    end
    return tile
end

-- place(index) for a row laid out by `position(seat, index)`.
local function along(position, seat)
    return function(i)
        local x, y = position(seat, i)
        return x, y, 0
    end
end

-- Shows `codes` on the row (code 0: a back), each at place(index); hides the rest.
local function showRow(row, codes, template, place, size)
    for i, code in ipairs(codes) do
        local tile = tileOf(row, i, template, size)
        if not tile.placed then -- a tile keeps its index, so its place
            tile.object.transform.localPosition = Vector3(place(i))
            tile.placed = true
        end
        if tile.code ~= code then
            TileArt.Paint(tile.image, tile.label, code)
            tile.code = code
        end
        if not tile.object.activeSelf then
            tile.object:SetActive(true)
        end
    end
    for i = #codes + 1, row.shown do
        row.tiles[i].object:SetActive(false)
    end
    row.shown = #codes
end

--- A new round: names and winds of the four players, their totals, 13 concealed tiles each.
function Board:Start(players, dealer, totals, wall)
    self.players, self.dealer = players, dealer or 0
    self.totals = totals or { 0, 0, 0, 0 }
    self.concealed = { [0] = 13, 13, 13, 13 }
    for seat = 0, 3 do
        local s = self.seats[seat]
        s.codes, s.meldCodes = {}, {}
        self:ShowDiscards(seat)
        self:ShowMelds(seat)
        self:ShowConcealed(seat)
        self:ShowInfo(seat)
    end
    self:SetWall(wall)
end

function Board:ShowInfo(seat, delta)
    local text = string.format("%s\n%s\n%d", Tiles.Wind(seat, self.dealer), self.players[seat + 1] or "",
                               self.totals[seat + 1] or 0)
    if delta then
        text = text .. string.format("  (%+d)", delta)
    end
    self.seats[seat].info.text = text
end

function Board:SetWall(count)
    if count then
        self.wall.text = "Wall " .. count
    end
end

function Board:ShowDiscards(seat)
    showRow(self.seats[seat].discards, self.seats[seat].codes, self.faceTemplate,
            along(Layout.DiscardPosition, seat))
end

function Board:ShowMelds(seat)
    showRow(self.seats[seat].melds, self.seats[seat].meldCodes, self.faceTemplate, along(Layout.MeldPosition, seat))
end

local BACKS = {}
for n = 0, 14 do
    BACKS[n] = {}
    for i = 1, n do
        BACKS[n][i] = 0
    end
end

function Board:ShowConcealed(seat)
    if seat == 0 then
        return
    end
    local count = math.max(0, math.min(14, self.concealed[seat]))
    showRow(self.seats[seat].backs, BACKS[count], self.backTemplate, along(Layout.BackPosition, seat),
            Layout.BackSize(seat))
end

--- Seat `seat` drew (the wall has `wall` left).
function Board:Drew(seat, wall)
    self.concealed[seat] = self.concealed[seat] + 1
    self:ShowConcealed(seat)
    self:SetWall(wall)
end

--- Seat `seat` laid `code` on the table.
function Board:Discarded(seat, code)
    self.concealed[seat] = self.concealed[seat] - 1
    local codes = self.seats[seat].codes
    codes[#codes + 1] = code
    self:ShowDiscards(seat)
    self:ShowConcealed(seat)
end

--- Seat `seat` claimed `code` from seat `from` for a pung: the discard leaves `from`'s row.
function Board:Ponged(seat, code, from)
    local codes = self.seats[from].codes
    if codes[#codes] == code then
        codes[#codes] = nil
        self:ShowDiscards(from)
    end
    local melds = self.seats[seat].meldCodes
    for _ = 1, 3 do
        melds[#melds + 1] = code
    end
    self.concealed[seat] = self.concealed[seat] - 2
    self:ShowMelds(seat)
    self:ShowConcealed(seat)
end

--- The round's end: the other seats' concealed tiles turn face up (`hands`: four lists of codes).
function Board:Reveal(hands)
    for seat = 1, 3 do
        local codes = hands and hands[seat + 1]
        if type(codes) == "table" then
            showRow(self.seats[seat].backs, codes, self.backTemplate, along(Layout.BackPosition, seat),
                    Layout.BackSize(seat))
        end
    end
end

--- The round's end: each seat's score change and new total.
function Board:Scored(scores, totals)
    self.totals = totals or self.totals
    for seat = 0, 3 do
        self:ShowInfo(seat, scores and scores[seat + 1])
    end
end

return Board
