-- The player's hand on "Overlay/Table/Hand": its LuaHandComponent. It keeps 14 tile objects
-- made once from the tile template and shows the hand on them: the concealed tiles sorted,
-- named "Tile1".."TileN", and the tile just drawn apart at the right, named "Drawn"; the
-- unused ones inactive. The hand's legacy animation plays "draw" (the drawn tile drops in)
-- and "discard" (the drawn tile lifts into the hand, tilting as it flies); the clips' events
-- reach the fields of this component, and the functions written there lay the tile (a click)
-- and re-sort the hand when the card reaches its final position.
local Layout = require("game.table.Layout")
local TileArt = require("game.table.TileArt")
local Tiles = require("game.table.Tiles")

local Hand = class("game.table.Hand", nil, "LuaHandComponent")

Hand.SLOTS = 14
Hand.CLIPS = { draw = "UI/HandDraw", discard = "UI/HandDiscard" }

--- Makes the tile objects from `template` (inactive) and hooks the animation's events.
--- `onPlay(code)` is called when the player taps or swipes a tile; `onLaid()` when a tile of
--- the hand lands. Called once by the table screen.
function Hand:Init(template, onPlay, onLaid)
    self.tiles = {}         -- the concealed tiles, sorted
    self.drawn = nil        -- the tile just drawn, apart
    self.merge = false      -- the drawn tile joins the others when the card reaches its place
    self.slots = {}         -- {object, transform, image, label, touch, code, name}
    self.onLaid = onLaid
    local parent = self.gameObject.transform
    for i = 1, Hand.SLOTS do
        local object = Host.Engine.Object.Instantiate(template, parent)
        object.name = "Spare"
        local slot = {
            object = object,
            transform = object.transform,
            image = object:GetComponent("UI.Image"),
            label = object:GetUIComponent("Label", "UI.Text"),
        }
        object:SetActive(true) -- wakes its touch script, which the slot then feeds
        object:SetActive(false)
        slot.touch = Host.GameObjectLuaCompExt.GetComponentLua(object, "game.table.TileTouch")
        slot.touch.onPlay = onPlay
        self.slots[i] = slot
    end

    self.animation = self.gameObject:GetComponent("Animation")
    local res = Host.ResManager.GetInstance()
    for name, asset in pairs(Hand.CLIPS) do
        local clip = res:Load(Host.ResType.Animation, asset)
        if clip then
            self.animation:AddClip(clip, name)
        else
            Host.KSV.Log.Waring("no animation clip " .. asset .. ": the hand does not animate", "Table")
        end
    end

    local events = self.component
    events.OnPut_HitTable = function()
        if self.onLaid then
            self.onLaid()
        end
    end
    events.OnCPG_ToPos = function() -- the event OnCardToFinalPos
        self:Settle()
    end
end

-- Puts the hand on the slots. Only what changed is touched.
function Hand:Show()
    local count = #self.tiles
    local upright = Host.Engine.Vector3(0, 0, 0)
    for i, slot in ipairs(self.slots) do
        local code, name = self.tiles[i], "Tile" .. i
        if i == count + 1 and self.drawn then
            code, name = self.drawn, "Drawn"
        elseif i > count then
            code, name = nil, "Spare"
        end
        if slot.name ~= name then
            slot.object.name, slot.name = name, name
        end
        if code then
            if slot.code ~= code then
                TileArt.Paint(slot.image, slot.label, code)
                slot.code = code
            end
            slot.touch.tile = code
            slot.transform.localPosition = Host.Engine.Vector3(Layout.HandX(i, count), 0, 0)
            slot.transform.localEulerAngles = upright -- a discard cut short leaves no tilt behind
        end
        if slot.object.activeSelf ~= (code ~= nil) then
            slot.object:SetActive(code ~= nil)
        end
    end
end

-- Finishes a re-sort the animation has not reached yet.
function Hand:Flush()
    if self.merge then
        self.merge = false
        if self.drawn then
            Tiles.Insert(self.tiles, self.drawn)
            self.drawn = nil
        end
        self:Show()
    end
end

function Hand:Play(clip)
    if self.animation then
        self.animation:Play(clip) -- false, and nothing plays, when the clip was not found
    end
end

--- The dealt hand.
function Hand:Deal(tiles)
    self.merge = false
    self.tiles = Tiles.Sort({ table.unpack(tiles) })
    self.drawn = nil
    self:Show()
end

--- A tile drawn: it drops in at the right.
function Hand:Draw(code)
    self:Flush()
    if self.drawn then -- a drawn tile not yet played joins the hand
        Tiles.Insert(self.tiles, self.drawn)
    end
    self.drawn = code
    self:Show()
    self:Play("draw")
end

--- A tile played: gone from the hand at once; the drawn tile joins the others when the
--- discard animation brings it to its place (OnCardToFinalPos). False when the hand has no
--- such tile.
function Hand:Discard(code)
    self:Flush()
    if code == self.drawn then
        self.drawn = nil
    elseif Tiles.Remove(self.tiles, code) then
        self.merge = self.drawn ~= nil
    else
        return false
    end
    self:Show()
    self:Play("discard")
    return true
end

--- Two tiles of the hand go to a claimed pung; false when the hand holds fewer.
function Hand:Pong(code)
    self:Flush()
    if self.drawn then
        Tiles.Insert(self.tiles, self.drawn)
        self.drawn = nil
    end
    local ok = Tiles.Remove(self.tiles, code, 2)
    self:Show()
    return ok
end

-- OnCardToFinalPos: the card is in its place; the hand is sorted again.
function Hand:Settle()
    self:Flush()
end

--- The codes shown, in display order (the drawn tile last), and whether one is apart.
function Hand:Codes()
    local codes = { table.unpack(self.tiles) }
    if self.drawn then
        codes[#codes + 1] = self.drawn
    end
    return codes, self.drawn ~= nil
end

return Hand
