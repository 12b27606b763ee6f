-- The login screen: a title, the login button and, on the first start, the tutorial mask that
-- leaves only the login button uncovered. Logging in asks the game server, then shows the lobby.
local Log = Host.KSV.Log
local App = require("game.App")
local Button = require("game.Button")
local Guide = require("game.Guide")
local Model = require("game.Model")
local Net = require("game.net.Client")
local Sound = require("game.Sound")

local Login = class("game.screens.Login")

local LOGIN = "connector.entryHandler.login"

--- The name the demo logs in with.
Login.playerName = "demo player"

function Login:Start()
    local go = self.gameObject
    self.status = go:FindComp("Status", "Text")
    self.guide = Guide.new(go:FindGO("Guide"), go:FindGO("LoginButton"))
    Button.Wire(go, "LoginButton", function()
        self:LogIn()
    end)
    Sound.Music("lobby")
end

--- args.message: why the player is back on this screen.
function Login:Open(args)
    self:Say(args and args.message or "")
end

function Login:Say(text)
    if not Host.Engine.Object.IsNull(self.status) then
        self.status.text = text
    end
end

function Login:LogIn()
    if self.busy then
        return
    end
    self.guide:Done()
    self.busy = true
    self:Say("connecting…")
    Net.Connect(function(ok, why)
        if not ok then
            self.busy = false
            self:Say("offline: " .. tostring(why))
            Log.Info("offline: the lobby has no rooms", "Login")
            Model.player = Login.playerName
            App.Show("Lobby", {offline = true})
            return
        end
        self:Say("logging in…")
        Net.Request(LOGIN, {name = Login.playerName}, function(reply)
            self.busy = false
            if not reply then
                self:Say("the server did not answer")
                return
            end
            if reply.code ~= 200 then
                Log.Waring("login refused: " .. tostring(reply.error), "Login")
                self:Say("login refused: " .. tostring(reply.error))
                return
            end
            Model.player = reply.player
            Log.Info("logged in as " .. tostring(reply.player), "Login")
            App.Show("Lobby")
        end)
    end)
end

return Login
