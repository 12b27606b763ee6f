-- The demo's native side: the package version from the SDK, the crash reporter, and the text
-- messages native code sends (a share result from the SDK, or `tilehost run --native-message`).
-- Both show in small print on "Canvas/Footer" (game.Footer).
local Footer = require("game.Footer")
local Log = Host.KSV.Log

local Platform = class("game.Platform")

function Platform:Start()
    self:Show()
end

function Platform:Show()
    local text = self.version == "unknown" and "version unknown" or ("v" .. self.version)
    if self.message then
        text = text .. "  ·  " .. self.message
    end
    Footer.SetText(text)
end

function Platform:Awake()
    local response = self.gameObject:GetComponent("PlatformResponse")
    response:OnReceiveMessage(function(msg)
        Log.Info("native message: " .. msg, "Platform")
        self.message = msg
        self:Show()
    end)

    -- On the desktop the SDK's Java classes come with --java-classpath (make run gives them);
    -- without them the Java VM is not started at all.
    local version = "unknown"
    if Host.Engine.JavaVm.classPath == "" then
        Log.Info("no native SDK classes given (--java-classpath)", "Platform")
    else
        local android = Host.AndroidPlatform()
        local ok, result = pcall(android.GetApkVersion, android)
        if ok then
            version = result
            Log.Info("package version " .. version, "Platform")
        else
            Log.Waring("no package version: " .. tostring(result), "Platform")
        end
        -- The SDK answers a share with a native message to this object.
        local shared = pcall(function()
            android:GetJavaClass("com.tallowmere.vimek.sdk.WXInterface"):SetStatic("resultObject", self.gameObject.name)
            android:ShareURLToWX("Join my table", "A round of mahjong", "https://example.invalid/table/1", "icon.png")
        end)
        if not shared then
            Log.Info("sharing needs the native SDK's Java classes", "Platform")
        end
    end
    Host.PlatformManager.GetInstance():InitCrashReporter("tilehost-demo", true, "desktop", "demo player", version)
    self.version = version
    self:Show()
end

return Platform
