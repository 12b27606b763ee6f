-- The demo's screens: one UI template at a time under "Overlay", shown by App.Show(name, args).
-- "Login" is the template of bundle "UI/LoginScreen", its root object "Login", whose script
-- component is the Lua class game.screens.Login; the others likewise. App is also the script
-- component on "DOV/App" that starts the game and drives the framework's per-frame work.
local Footer = require("game.Footer")
local Log = Host.KSV.Log
local Net = require("game.net.Client")
local Sound = require("game.Sound")

local App = class("game.App")

local GameObject = Host.Engine.GameObject
local Object = Host.Engine.Object
local Time = Host.Engine.Time

local current      -- the name of the screen shown
local screen       -- its root object
local pending      -- {object, name, args, frame}: a screen waiting for its Start to have run

--- The arguments of the screen shown last (also readable in the screen's Start).
App.args = nil

--- The first screen the game shows (nil: none).
App.firstScreen = "Login"

--- The template laid on "Canvas" behind every screen (nil: none).
App.background = "UI/LobbyPanel"

--- The name of the screen shown ("Login", "Lobby", "Table"), nil before the first.
function App.Current()
    return current
end

--- The root object of the screen shown.
function App.Screen()
    return screen
end

--- The script table of the screen shown (nil until it has woken).
function App.ScreenTable()
    return screen and Host.GameObjectLuaCompExt.GetComponentLua(screen, "game.screens." .. current)
end

--- Shows the screen `name`, closing the one before; its script's Open(args) is called once it
--- has started.
function App.Show(name, args)
    local overlay = GameObject.Find("Overlay")
    if not overlay then
        error("App.Show: the scene has no \"Overlay\" canvas", 2)
    end
    if screen and not Object.IsNull(screen) then
        -- Gone from the paths at once; destroyed at the end of the frame.
        screen:SetActive(false)
        screen.name = current .. " (closed)"
        Object.Destroy(screen)
    end
    App.args = args
    Net.Hold(true)
    local bundle = "UI/" .. name .. "Screen"
    local made = Host.ResManager.GetInstance():LoadUI(bundle, overlay.transform)
    if not made then
        Net.Hold(false)
        current, screen, pending = nil, nil, nil
        error("App.Show: no screen template " .. bundle .. " (its bundle is built when the game is"
              .. " packaged: tilehost run games/demo, or tilehost package)", 2)
    end
    made.name = name
    current, screen = name, made
    Footer.Place(name)
    pending = {object = made, name = name, args = args, frame = Time.frameCount}
    Log.Info("screen " .. name, "App")
    return made
end

-- A screen made during frame N has run its Start before the updates of frame N + 1.
local function openPending()
    if not pending or Time.frameCount <= pending.frame then
        return
    end
    local p = pending
    pending = nil
    if Object.IsNull(p.object) then
        Net.Hold(false)
        return
    end
    local tbl = Host.GameObjectLuaCompExt.GetComponentLua(p.object, "game.screens." .. p.name)
    Net.Hold(false)
    if tbl and tbl.Open then
        tbl:Open(p.args)
    end
end

function App:Awake()
    -- The log console: the back-quote key, Escape or a shake of the phone opens it.
    Host.KSV.Console.GetInstance()
    self.frames = 0
end

function App:Start()
    if App.background then
        local canvas = GameObject.Find("Canvas")
        local background = Host.ResManager.GetInstance():LoadUI(App.background, canvas.transform)
        if background then
            background.transform:SetAsFirstSibling()
        else
            Log.Waring("no background template " .. App.background, "App")
        end
    end
    Sound.Start()
    -- A session lost anywhere but on the login screen brings the player back to it.
    Net.On(Net.DISCONNECT, function()
        if current ~= "Login" then
            App.Show("Login", {message = "disconnected from the game server"})
        end
    end)
    if App.firstScreen then
        App.Show(App.firstScreen)
    end
end

function App:Update()
    self.frames = self.frames + 1
    openPending()
    Net.Update(Time.realtimeSinceStartup) -- the network keeps real time, paused game or not
    Sound.Update()
end

function App:OnDestroy()
    Log.Info("game closed after " .. self.frames .. " frames", "App")
end

return App
