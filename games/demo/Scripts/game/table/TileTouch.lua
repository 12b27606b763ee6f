-- A tile of the player's hand under the finger: a tap, or a swipe upwards, plays it. The tile's
-- template carries the gesture recogniser and detectors; this is its LuaInputGestureComponent.
local TileTouch = class("game.table.TileTouch", nil, "LuaInputGestureComponent")

--- Pixels a finger must travel upwards from where it went down for a swipe.
TileTouch.swipe = 40

function TileTouch:Awake()
    self.tile = nil     -- the code shown, set by the hand
    self.onPlay = nil   -- function(code), set by the hand
    self.downY = nil    -- where the finger went down, while it is down
    local relay = self.component
    relay.OnFingerClick = function()
        self:Play()
    end
    relay.OnFingerDown = function(event)
        self.downY = event.Position.y
    end
    relay.OnFingerMove = function(event)
        if self.downY and event.Position.y - self.downY >= TileTouch.swipe then
            self.downY = nil -- one play per swipe
            self:Play()
        end
    end
    relay.OnFingerUp = function()
        self.downY = nil
    end
end

function TileTouch:Play()
    if self.tile and self.onPlay then
        self.onPlay(self.tile)
    end
end

return TileTouch
