-- The demo's native side: the package version from the SDK, the crash reporter, and the text
-- messages native code sends (a share result from the SDK, or `tilehost run --native-message`).
local Log = Host.KSV.Log

local Platform = class("game.Platform")

function Platform:Awake()
    local response = self.gameObject:GetComponent("PlatformResponse")
    response:OnReceiveMessage(function(msg)
        Log.Info("native message: " .. msg, "Platform")
    end)

    local android = Host.AndroidPlatform()
    local ok, version = pcall(android.GetApkVersion, android)
    if ok then
        Log.Info("package version " .. version, "Platform")
    else
        Log.Waring("no package version: " .. tostring(version), "Platform")
        version = "unknown"
    end
    Host.PlatformManager.GetInstance():InitCrashReporter("tilehost-demo", true, "desktop", "demo player", version)

    -- The SDK answers a share with a native message to this object.
    local shared = pcall(function()
        android:GetJavaClass("com.tallowmere.vimek.sdk.WXInterface"):SetStatic("resultObject", self.gameObject.name)
        android:ShareURLToWX("Join my table", "A round of mahjong", "https://example.invalid/table/1", "icon.png")
    end)
    if not shared then
        Log.Info("sharing needs the native SDK's Java classes", "Platform")
    end
end

return Platform
