-- The round log's lines: "round " and a compact JSON object whose keys keep the order given, so
-- that a line reads the same on every run and in every reader.
local record = {}

local function encode(value)
    local kind = type(value)
    if kind == "string" then
        return '"' .. value:gsub('[%c"\\]', function(c)
            if c == '"' or c == "\\" then return "\\" .. c end
            return string.format("\\u%04x", c:byte())
        end) .. '"'
    elseif kind == "number" or kind == "boolean" then
        return tostring(value)
    elseif kind == "table" then
        local items = {}
        for i, item in ipairs(value) do items[i] = encode(item) end
        return "[" .. table.concat(items, ",") .. "]"
    end
    error("a round log value cannot be a " .. kind)
end

-- record.line("draw", "seat", 1, "tile", 23) → 'round {"event":"draw","seat":1,"tile":23}'.
-- Tables are arrays.
function record.line(event, ...)
    local fields = {'"event":' .. encode(event)}
    local n = select("#", ...)
    for i = 1, n, 2 do
        local key, value = select(i, ...)
        fields[#fields + 1] = encode(key) .. ":" .. encode(value)
    end
    return "round {" .. table.concat(fields, ",") .. "}"
end

return record
