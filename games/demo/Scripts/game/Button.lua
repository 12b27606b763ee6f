-- The demo's buttons: a 9-sliced sprite that looks pressed while a pointer is down on it, a
-- click sound, and a handler, all through the object's UI listener.
local Sound = require("game.Sound")

local Button = {}

local NORMAL, PRESSED = "UI/buttons/normal", "UI/buttons/pressed"

local sprites = {}
local function sprite(name)
    sprites[name] = sprites[name] or Host.ResManager.GetInstance():LoadSprite(name)
    return sprites[name]
end

--- Wires the button at `path` below `root`: onClick() runs after the click sound. Returns the
--- button's object.
function Button.Wire(root, path, onClick)
    local listener = Host.KSV.UIExtent.GetUIListener(root, path)
    local go = listener.gameObject
    local image = go:GetComponent("Image")
    local function look(name)
        local s = image and sprite(name)
        if s then
            image.sprite = s
        end
    end
    listener.onDown = function() look(PRESSED) end
    listener.onUp = function() look(NORMAL) end
    listener.onClick = function()
        Sound.Click()
        onClick()
    end
    return go
end

return Button
