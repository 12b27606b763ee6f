-- Small settings kept across runs, as "key=value" lines in the file prefs.txt of the
-- persistent data folder (keys are words; values are one line of text).
local Prefs = {}

local values
local path

local function file()
    return path or (Host.Engine.Application.persistentDataPath .. "/prefs.txt")
end

--- Reads and writes `where` instead of the persistent folder's file (tests).
function Prefs.UseFile(where)
    path, values = where, nil
end

--- Parses the text of a prefs file into a table.
function Prefs.Parse(text)
    local t = {}
    for line in (text or ""):gmatch("[^\n]+") do
        local key, value = line:match("^([%w_%.]+)=(.*)$")
        if key then
            t[key] = value
        end
    end
    return t
end

local function load()
    if not values then
        local f = io.open(file(), "r")
        values = Prefs.Parse(f and f:read("a") or "")
        if f then f:close() end
    end
    return values
end

function Prefs.Get(key)
    return load()[key]
end

--- Sets key to value (nil removes it) and writes the file.
function Prefs.Set(key, value)
    if not tostring(key):match("^[%w_%.]+$") then
        error("Prefs.Set: a key is letters, digits, '_' and '.', got '" .. tostring(key) .. "'", 2)
    end
    if value ~= nil then
        value = tostring(value)
        if value:find("\n") then
            error("Prefs.Set: the value of " .. key .. " spans lines", 2)
        end
    end
    local t = load()
    t[key] = value
    local keys = {}
    for k in pairs(t) do keys[#keys + 1] = k end
    table.sort(keys)
    local lines = {}
    for _, k in ipairs(keys) do lines[#lines + 1] = k .. "=" .. t[k] .. "\n" end
    local f, err = io.open(file(), "w")
    if not f then
        Host.KSV.Log.Waring("cannot keep the setting " .. key .. ": " .. tostring(err), "Prefs")
        return false
    end
    f:write(table.concat(lines))
    f:close()
    return true
end

return Prefs
