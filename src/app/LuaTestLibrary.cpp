// The assertion library of `tilehost test` (LuaTestRunner.h lists it), run before each test file.
#include "app/LuaTestRunner.h"

namespace tilehost::app {

// A const object at namespace scope has internal linkage by default, so without an extern
// declaration the definition below could not be linked from another source file. The value is one
// Lua chunk in a raw string, whose lua delimiter keeps a bare )" in the script from ending it.
// Running the chunk defines test and the expect_ functions as globals and returns a table of four
// functions to its caller. The list behind them is local to the chunk, so each run starts with no
// tests, and indices count from 1 in the order of the test() calls.
extern const char* const kLuaTestLibrary;
// A failed assertion throws a table keyed by the private FAILURE table, and error adds no position
// to a table. The handler in run therefore walks the stack before it unwinds and takes the
// innermost line in the test's own file; if none matches, the line of the test() call stays. Other
// errors go through tostring. Tables are compared over the keys of both sides, so a key missing
// from either one counts as a difference. For example, expect_eq({1, {x = 2}}, {1, {x = 3}}) fails
// with: differs at [2].x: expected 3, got 2 (in {1, {x = 2}}).
const char* const kLuaTestLibrary = R"lua(local tests = {}
local FAILURE = {} -- marks an assertion's failure, which carries no position of its own

local function describe(value, depth)
    depth = depth or 0
    if type(value) == "string" then return string.format("%q", value) end
    if type(value) ~= "table" then return tostring(value) end
    if depth > 2 then return "{...}" end
    local parts, n = {}, #value
    for i = 1, n do parts[#parts + 1] = describe(value[i], depth + 1) end
    local keys = {}
    for key in pairs(value) do
        if not (math.type(key) == "integer" and key >= 1 and key <= n) then keys[#keys + 1] = key end
    end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    for _, key in ipairs(keys) do
        local name = type(key) == "string" and key:match("^[%a_][%w_]*$") and key or "[" .. describe(key) .. "]"
        parts[#parts + 1] = name .. " = " .. describe(value[key], depth + 1)
    end
    local text = "{" .. table.concat(parts, ", ") .. "}"
    return #text > 200 and text:sub(1, 197) .. "..." or text
end

local function keyPath(key)
    if type(key) == "string" and key:match("^[%a_][%w_]*$") then return "." .. key end
    return "[" .. describe(key) .. "]"
end

-- The path of the first difference and the two values there, or nil when equal. A pair of
-- tables already under comparison counts as equal, so tables that hold themselves end.
local function difference(actual, expected, path, seen)
    if actual == expected then return nil end
    if type(actual) ~= "table" or type(expected) ~= "table" then return path, actual, expected end
    seen = seen or {}
    seen[actual] = seen[actual] or {}
    if seen[actual][expected] then return nil end
    seen[actual][expected] = true
    local keys, listed = {}, {}
    for _, t in ipairs({expected, actual}) do
        for key in pairs(t) do
            if not listed[key] then listed[key], keys[#keys + 1] = true, key end
        end
    end
    table.sort(keys, function(a, b)
        if math.type(a) == "integer" and math.type(b) == "integer" then return a < b end
        if math.type(a) == "integer" ~= (math.type(b) == "integer") then return math.type(a) == "integer" end
        return tostring(a) < tostring(b)
    end)
    for _, key in ipairs(keys) do
        local at, a, e = difference(actual[key], expected[key], path .. keyPath(key), seen)
        if at then return at, a, e end
    end
    return nil
end

local function fail(message, note)
    error({[FAILURE] = note and (note .. ": " .. message) or message})
end

function test(name, fn)
    if type(name) ~= "string" then error("test(name, fn): the name must be a string", 2) end
    if type(fn) ~= "function" then error("test(name, fn): '" .. name .. "' needs a function", 2) end
    local info = debug.getinfo(2, "Sl")
    tests[#tests + 1] = {name = name, fn = fn, source = info.source, line = info.currentline}
end

function expect_eq(actual, expected, note)
    local at, a, e = difference(actual, expected, "")
    if not at then return end
    if at == "" then fail("expected " .. describe(e) .. ", got " .. describe(a), note) end
    fail("differs at " .. at .. ": expected " .. describe(e) .. ", got " .. describe(a) .. " (in " ..
         describe(actual) .. ")", note)
end

function expect_ne(actual, other, note)
    if not difference(actual, other, "") then fail("expected anything but " .. describe(other), note) end
end

function expect_true(value, note)
    if not value then fail("expected a true value, got " .. describe(value), note) end
end

function expect_false(value, note)
    if value then fail("expected false or nil, got " .. describe(value), note) end
end

function expect_error(fn, pattern)
    local ok, err = pcall(fn)
    if ok then fail("expected an error" .. (pattern and (" matching " .. describe(pattern)) or "") .. ", got none") end
    local message = type(err) == "table" and err[FAILURE] or tostring(err)
    if pattern and not message:find(pattern) then
        fail("expected an error matching " .. describe(pattern) .. ", got " .. describe(message))
    end
    return message
end

-- Runs test i: "" when it passed, else its failure line.
local function run(i)
    local t = tests[i]
    local line = t.line
    local ok, err = xpcall(t.fn, function(err)
        -- The innermost frame of the test file is where it failed.
        for level = 2, 200 do
            local info = debug.getinfo(level, "Sl")
            if not info then break end
            if info.source == t.source then line = info.currentline break end
        end
        return err
    end)
    if ok then return "" end
    local message = type(err) == "table" and err[FAILURE] or tostring(err)
    return t.source:gsub("^[@=]", "") .. ":" .. line .. ": FAIL " .. t.name .. ": " .. message
end

-- Where test i is declared, and its name: "path:line: FAIL name" (for failures the handler missed).
local function where(i)
    return tests[i].source:gsub("^[@=]", "") .. ":" .. tests[i].line .. ": FAIL " .. tests[i].name
end

return {count = function() return #tests end, name = function(i) return tests[i].name end, where = where,
        run = run}
)lua";

} // namespace tilehost::app
