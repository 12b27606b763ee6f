-- Settings kept in a small text file.
local Prefs = require("game.Prefs")

local function tempFile()
    local path = os.tmpname()
    os.remove(path)
    return path
end

test("a prefs file reads as keys and values, other lines left out", function()
    expect_eq(Prefs.Parse("tutorial=done\nvolume=0.7\n# note\nbroken line\nempty=\n"),
              {tutorial = "done", volume = "0.7", empty = ""})
    expect_eq(Prefs.Parse(nil), {})
end)

test("a setting is kept in the file and read back after a restart", function()
    local path = tempFile()
    Prefs.UseFile(path)
    expect_eq(Prefs.Get("tutorial"), nil)
    expect_true(Prefs.Set("tutorial", "done"))
    Prefs.Set("b.key", 3)
    Prefs.UseFile(path) -- forgets what it read, as a new run would
    expect_eq(Prefs.Get("tutorial"), "done")
    expect_eq(Prefs.Get("b.key"), "3")
    Prefs.Set("b.key", nil)
    local f = io.open(path)
    expect_eq(f:read("a"), "tutorial=done\n")
    f:close()
    os.remove(path)
end)

test("keys and values that would break the file are refused", function()
    Prefs.UseFile(tempFile())
    expect_error(function() Prefs.Set("a=b", "x") end, "a key is letters")
    expect_error(function() Prefs.Set("a", "two\nlines") end, "spans lines")
end)
