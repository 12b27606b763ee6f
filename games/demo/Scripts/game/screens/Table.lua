-- The table screen ("Overlay/Table", bundle "UI/TableScreen"): four seats round the table, the
-- player's hand at the bottom (game.table.Hand), the rest of the table (game.table.Board), the
-- claim prompt and the round's end. It follows the round from the server's pushes and sends the
-- player's moves; it has no per-frame work of its own.
local Board = require("game.table.Board")
local Net = require("game.net.Client")
local Sound = require("game.Sound")
local TileArt = require("game.table.TileArt")
local Tiles = require("game.table.Tiles")

local Log = Host.KSV.Log

local Table = class("game.screens.Table")

local PUSHES = { "onRoundStart", "onDraw", "onDiscard", "onClaimOffer", "onPong", "onRoundEnd" }
local ACTIONS = { pong = "Pong", win = "Win", pass = "Pass" }

function Table:Awake()
    -- Pushes may come before the screen has started (the round starts as the room is joined):
    -- they wait in `queued` until Start.
    self.queued = {}
    self.handles = {}
    for _, route in ipairs(PUSHES) do
        self.handles[#self.handles + 1] = Net.On(route, function(push)
            self:Receive(route, push)
        end)
    end
end

function Table:Start()
    local root = self.gameObject
    self.yourTurn = root:FindGO("YourTurn")
    self.prompt = root:FindGO("Prompt")
    self.promptLabel = root:GetUIComponent("Prompt/Label", "UI.Text")
    self.promptTile = root:GetUIComponent("Prompt/Tile", "UI.Image")
    self.promptFace = root:GetUIComponent("Prompt/Tile/Label", "UI.Text")
    -- The tile that may be claimed flashes while the prompt is up.
    self.flash = self.prompt:GetComponent("Animation")
    local clip = Host.ResManager.GetInstance():Load(Host.ResType.Animation, "UI/TileFlash")
    if clip then
        self.flash:AddClip(clip, "flash")
    end
    self.roundEnd = root:FindGO("RoundEnd")
    local templates = root:FindGO("Templates")
    self.board = Board.new(root, templates:FindGO("Face"), templates:FindGO("Back"))
    self.hand = Host.GameObjectLuaCompExt.GetComponentLua(root:FindGO("Hand"), "game.table.Hand")
    self.hand:Init(templates:FindGO("HandTile"), function(code)
        self:Play(code)
    end, function()
        Sound.Tile()
    end)
    for action, button in pairs(ACTIONS) do
        root:GetUIListener("Prompt/" .. button).onClick = function()
            self:Claim(action)
        end
    end
    root:GetUIListener("RoundEnd/Continue").onClick = function()
        self:Continue()
    end
    self:SetTurn(false)
    self:HidePrompt()
    self.roundEnd:SetActive(false)
    Sound.Music("table")
    self.started = true
    local queued = self.queued
    self.queued = nil
    for _, push in ipairs(queued) do
        self:Receive(push.route, push.body)
    end
end

--- Called by App.Show with the join's reply ({room, seat, players}) once the screen started.
function Table:Open(args)
    if args and args.players and not self.round then
        self.board:Start(args.players, 0, nil, nil)
    end
end

function Table:OnDestroy()
    self.closed = true
    for _, handle in ipairs(self.handles) do
        Net.Off(handle)
    end
    self.handles = {}
end

function Table:Receive(route, push)
    if self.closed then
        return
    end
    if self.queued then
        self.queued[#self.queued + 1] = { route = route, body = push }
        return
    end
    self[route](self, push)
end

-- --- the server's pushes ---

function Table:onRoundStart(push)
    self.round = push
    self.dealer = push.dealer or 0
    self.board:Start(push.players or {}, self.dealer, self.totals, push.wall)
    self.hand:Deal(push.hand or {})
    self.roundEnd:SetActive(false)
    self:HidePrompt()
    self:SetTurn(false)
end

function Table:onDraw(push)
    if push.seat ~= 0 then
        self.board:Drew(push.seat, push.wall)
        return
    end
    self.board:SetWall(push.wall)
    self.hand:Draw(push.tile)
    self:SetTurn(true)
    if push.canWin then
        self:ShowPrompt({ "win", "pass" }, push.tile, "drawn")
    end
end

function Table:onDiscard(push)
    if push.seat == 0 then
        if not self.hand:Discard(push.tile) then
            Log.Waring("the server played " .. tostring(push.tile) .. ", which the hand does not hold", "Table")
        end
        self.pending = false
        self:SetTurn(false)
        self:HidePrompt() -- a self-drawn win not taken
    else
        Sound.Tile()
    end
    self.board:Discarded(push.seat, push.tile)
end

function Table:onClaimOffer(push)
    self:ShowPrompt(push.actions or {}, push.tile, "from " .. Tiles.Wind(push.from or 0, self.dealer))
end

function Table:onPong(push)
    self:HidePrompt()
    self.board:Ponged(push.seat, push.tile, push.from)
    if push.seat == 0 then
        self.hand:Pong(push.tile)
    end
    self:SetTurn(push.seat == 0) -- the ponging seat discards without drawing
end

function Table:onRoundEnd(push)
    self:SetTurn(false)
    self:HidePrompt()
    self.totals = push.totals
    self.board:Scored(push.scores, push.totals)
    self.board:Reveal(push.hands)
    local root = self.gameObject
    local title
    local won = push.winner and push.winner >= 0
    if won then
        local name = self.board.players[push.winner + 1] or ""
        title = string.format("%s (%s) wins%s with", Tiles.Wind(push.winner, self.dealer), name,
                              push.selfDrawn and ", self-drawn," or "")
        TileArt.Paint(root:GetUIComponent("RoundEnd/WinTile", "UI.Image"),
                      root:GetUIComponent("RoundEnd/WinTile/Label", "UI.Text"), push.tile)
        root:GetUIComponent("RoundEnd/WinName", "UI.Text").text = Tiles.Name(push.tile)
    else
        title = "A drawn game: the wall is empty"
    end
    root:FindGO("RoundEnd/WinTile"):SetActive(won)
    root:FindGO("RoundEnd/WinName"):SetActive(won)
    root:GetUIComponent("RoundEnd/Title", "UI.Text").text = title
    -- One text per column, so the rows line up whatever the widths of the names.
    local columns = { Wind = { "Seat" }, Name = { "Player" }, Change = { "Round" }, Total = { "Total" } }
    for seat = 0, 3 do
        table.insert(columns.Wind, Tiles.Wind(seat, self.dealer))
        table.insert(columns.Name, self.board.players[seat + 1] or "")
        table.insert(columns.Change, string.format("%+d", (push.scores or {})[seat + 1] or 0))
        table.insert(columns.Total, tostring((push.totals or {})[seat + 1] or 0))
    end
    for column, lines in pairs(columns) do
        root:GetUIComponent("RoundEnd/Scores/" .. column, "UI.Text").text = table.concat(lines, "\n")
    end
    self.roundEnd:SetActive(true)
end

-- --- the player's moves ---

function Table:SetTurn(on)
    self.myTurn = on
    if self.yourTurn.activeSelf ~= on then
        self.yourTurn:SetActive(on)
    end
end

--- The player taps or swipes the tile `code` of the hand.
function Table:Play(code)
    if not self.myTurn or self.pending then
        return
    end
    self.pending = true
    Net.Request("table.tableHandler.discard", { tile = code }, function(reply)
        if self.closed then
            return
        end
        if not reply or reply.code ~= 200 then
            self.pending = false
            Log.Waring("discard " .. code .. " refused: " .. tostring(reply and reply.error or "no reply"), "Table")
        end
    end)
end

--- Offers `actions` ("pong", "win", "pass") on `tile`; `whence` says where it comes from.
function Table:ShowPrompt(actions, tile, whence)
    local offered = {}
    for _, action in ipairs(actions) do
        offered[action] = true
    end
    for action, button in pairs(ACTIONS) do
        local object = self.prompt:FindGO(button)
        if object.activeSelf ~= (offered[action] == true) then
            object:SetActive(offered[action] == true)
        end
    end
    self.promptLabel.text = Tiles.Name(tile) .. " " .. whence
    TileArt.Paint(self.promptTile, self.promptFace, tile)
    self.prompt:SetActive(true)
    self.flash:Play("flash")
end

function Table:HidePrompt()
    self.flash:Stop()
    if self.prompt.activeSelf then
        self.prompt:SetActive(false)
    end
end

function Table:Claim(action)
    if not self.prompt.activeSelf then
        return
    end
    Sound.Click()
    self:HidePrompt()
    Net.Request("table.tableHandler.claim", { action = action }, function(reply)
        if not self.closed and (not reply or reply.code ~= 200) then
            Log.Waring("claim " .. action .. " refused: " .. tostring(reply and reply.error or "no reply"), "Table")
        end
    end)
end

function Table:Continue()
    if self.leaving then
        return
    end
    self.leaving = true
    Sound.Click()
    Net.Request("table.tableHandler.leave", {}, function()
        require("game.App").Show("Lobby")
    end)
end

return Table
