-- The demo's first-screen tutorial: a mask dims the lobby except for the OK button, whose
-- click (through the mask's hole, taken by a UIEventListener) puts the tutorial away.
local Log = Host.KSV.Log

local Guide = class("game.Guide")

function Guide:Start()
    local overlay = self.gameObject.transform.parent.gameObject
    local mask = self.gameObject:GetComponent("GuideHighlightMask")
    local reported = false
    mask:OnClickCallback(function()
        if not reported then
            reported = true
            Log.Info("a touch reached the highlighted button", "Guide")
        end
    end)
    local listener = Host.KSV.UIExtent.GetUIListener(overlay, "GuideOk")
    listener.onClick = function(button)
        Log.Info("tutorial done: " .. button.name .. " clicked", "Guide")
        self.gameObject:SetActive(false)
        button:SetActive(false)
    end
    Log.Info("tutorial shown", "Guide")
end

return Guide
