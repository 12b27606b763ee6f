-- What the test drivers share: "driver:" lines for the test to read, and a script component
-- that runs a list of steps, one at a time, each called every frame until it returns true.
local Log = Host.KSV.Log

local Steps = {}

function Steps.Say(text)
    Log.Info("driver: " .. text, "Driver")
end

--- The Lua class `name` whose component plays `steps` (functions of the component's table).
function Steps.Driver(name, steps)
    local Driver = class(name)
    function Driver:Awake()
        self.step = 1
    end
    function Driver:Update()
        local step = steps[self.step]
        if step and step(self) then
            self.step = self.step + 1
        end
    end
    return Driver
end

return Steps
