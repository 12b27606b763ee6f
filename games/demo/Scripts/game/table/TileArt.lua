-- The tile sprites: one per code and "back", looked up once each and kept, so laying a tile
-- never loads anything. Without the sprite a tile is drawn plain, its face written on it.
local Tiles = require("game.table.Tiles")

local TileArt = {}

--- Where the sprite of a tile is found: this prefix and the code ("11".."47") or "back".
TileArt.prefix = "UI/tiles/"

-- The plain look when there is no art.
local FACE_COLOUR = { 0.96, 0.94, 0.86, 1 }
local BACK_COLOUR = { 0.17, 0.45, 0.36, 1 }

local sprites = {} -- name -> sprite, or false when there is none

local function spriteOf(name)
    local sprite = sprites[name]
    if sprite == nil then
        sprite = Host.ResManager.GetInstance():LoadSprite(TileArt.prefix .. name) or false
        sprites[name] = sprite
    end
    return sprite or nil
end

--- Paints `image` (a UI Image) and `label` (its Text child, may be nil) as tile `code`;
--- code 0 is a back.
function TileArt.Paint(image, label, code)
    local sprite = spriteOf(code == 0 and "back" or tostring(code))
    image.sprite = sprite
    if sprite then
        image.color = Host.Engine.Color(1, 1, 1, 1)
    else
        local c = code == 0 and BACK_COLOUR or FACE_COLOUR
        image.color = Host.Engine.Color(c[1], c[2], c[3], c[4])
    end
    if label then
        label.text = (sprite or code == 0) and "" or Tiles.Face(code)
    end
end

--- Forgets the sprites looked up (the art was reloaded).
function TileArt.Forget()
    sprites = {}
end

return TileArt
