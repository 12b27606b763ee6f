-- The small print on "Canvas/Footer" (the package version and the last native message). It sits
-- at the foot of the screen, and at the top right on the screens whose foot is taken (the
-- table, where the player's hand lies along the bottom edge).
local Footer = {}

--- The screens that show the small print at the top.
Footer.atTop = { Table = true }

local function find()
    return Host.Engine.GameObject.Find("Canvas/Footer")
end

--- Writes `text` into the footer.
function Footer.SetText(text)
    local footer = find()
    if footer then
        footer:GetComponent("Text").text = text
    end
end

--- Moves the footer where it belongs while the screen `name` is shown.
function Footer.Place(name)
    local footer = find()
    if not footer then
        return
    end
    local Vector2 = Host.Engine.Vector2
    local edge = Footer.atTop[name] and 1 or 0
    local rect = footer.transform
    rect.anchorMin = Vector2(0, edge)
    rect.anchorMax = Vector2(1, edge)
    rect.pivot = Vector2(0, edge)
    rect.anchoredPosition = Vector2(16, edge == 1 and 0 or 8)
end

return Footer
