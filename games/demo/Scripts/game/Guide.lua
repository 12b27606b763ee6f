-- The first-start tutorial: a mask dims the screen except for one button; a touch through the
-- hole reaches the button itself. Once the player has pressed it the tutorial is done for good
-- (remembered in the persistent data), so later starts never show it.
local Log = Host.KSV.Log
local Prefs = require("game.Prefs")

local Guide = {}
Guide.__index = Guide

local KEY = "tutorial"

--- Whether the tutorial has been done on this device.
function Guide.IsDone()
    return Prefs.Get(KEY) == "done"
end

--- The tutorial on the mask object `mask` (a GuideHighlightMask whose arrow is `target`): shown
--- now when it has not been done yet, else put away.
function Guide.new(mask, target)
    local self = setmetatable({mask = mask}, Guide)
    if Guide.IsDone() then
        mask:SetActive(false)
        return self
    end
    local highlight = mask:GetComponent("GuideHighlightMask")
    local reported = false
    highlight:OnClickCallback(function()
        if not reported then
            reported = true
            Log.Info("a touch reached the highlighted button", "Guide")
        end
    end)
    mask:SetActive(true)
    self.shown = true
    Log.Info("tutorial shown over " .. target.name, "Guide")
    return self
end

--- The player pressed the highlighted button: the tutorial ends for good.
function Guide:Done()
    if not self.shown then
        return
    end
    self.shown = false
    Prefs.Set(KEY, "done")
    self.mask:SetActive(false)
    Log.Info("tutorial done", "Guide")
end

return Guide
