-- The demo's sounds: music for the lobby and the table that cross-fade into each other, a click
-- for buttons, tiles clicking as they are laid, and a voice message recorded from the
-- microphone and played back over ducked music.
local Log = Host.KSV.Log

local Sound = {}

--- Seconds one music cross-fades into the next.
Sound.fade = 1.5

local am
local music        -- the music playing ("lobby", "table"), nil for none
local recorder     -- the recorder while a voice message is being recorded
local voiceSource  -- the source playing the message back
local ducked       -- the music stepped back for the message
local voiceFolder
local tiles = 0

local function manager()
    if not am then
        am = Host.KSV.AudioManager.GetInstance()
        am.MusicVolume = 0.7
    end
    return am
end

--- Called once at the start: drops the voice messages of an earlier run.
function Sound.Start()
    voiceFolder = Host.Engine.Application.persistentDataPath .. "/voice"
    Host.RecordVoiceClass():ClearClipCache(voiceFolder)
    manager()
end

--- Plays the music `name` ("lobby" or "table"), cross-fading from the one playing.
function Sound.Music(name)
    if name == music then
        return
    end
    manager():PlayBackground("Sounds/" .. name, 1, music and Sound.fade or 0)
    music = name
end

--- The music playing, nil for none.
function Sound.Playing()
    return music
end

--- A button's click.
function Sound.Click()
    manager():Play("Sounds/click", 0.8)
end

--- A tile laid on the table; the three tile sounds in turn, so a recorded run sounds the same
--- every time.
function Sound.Tile()
    tiles = tiles % 3 + 1
    manager():Play("Sounds/tile" .. tiles, 0.8)
end

--- Whether a voice message is being recorded.
function Sound.Recording()
    return recorder ~= nil
end

--- Starts recording a voice message (at most 10 seconds); false without a microphone.
function Sound.RecordVoice()
    if recorder then
        return true
    end
    local r = Host.RecordVoiceClass()
    if not r:StartRecord(10) then
        Log.Info("no microphone: no voice message (run with --microphone FILE.wav)", "Sound")
        return false
    end
    recorder = r
    Log.Info("recording a voice message", "Sound")
    return true
end

--- Ends the recording, saves it and plays it back over the music, which steps back meanwhile.
--- Returns the message's length in seconds (nil when nothing was being recorded).
function Sound.StopVoice()
    if not recorder then
        return nil
    end
    local r = recorder
    recorder = nil
    voiceFolder = voiceFolder or (Host.Engine.Application.persistentDataPath .. "/voice")
    local seconds = r:StopRecord(1, voiceFolder, true)
    local file = voiceFolder .. "/recordFile1.mp3"
    Log.Info(string.format("voice message of %.2f s saved as %s", seconds, file), "Sound")
    local clip = Host.WavUtility.ToAudioClipFromString(file)
    if not clip then
        return seconds
    end
    local m = manager()
    voiceSource = voiceSource or m.gameObject:AddComponent("AudioSource")
    voiceSource.clip = clip
    voiceSource:Play()
    m:ModifyBackgroundVolume(0.3)
    ducked = true
    Log.Info("Sound", "playing the voice message ({0} frames at {1} Hz)", {clip.samples, clip.frequency})
    return seconds
end

--- Whether a voice message is playing back.
function Sound.PlayingVoice()
    return ducked == true and voiceSource.isPlaying
end

--- Called every frame: the music comes back once the message has played.
function Sound.Update()
    if ducked and not voiceSource.isPlaying then
        am:RestoreBackgroundVolume()
        ducked = false
    end
end

return Sound
