-- The demo's sounds: lobby music that cross-fades to the table's, tiles clicking as they are
-- laid, and a voice message recorded from the microphone and played back over ducked music.
-- Frame numbers are at the runner's default 60 frames per second.
local Log = Host.KSV.Log

local Sound = {}

local am
local recorder
local voiceSource
local voiceFolder

-- Tiles in turn, so a recorded run sounds the same every time (am:Play("Sounds/tile1", 3, v)
-- would pick one of the three at random).
local function click(frame)
    am:Play("Sounds/tile" .. (frame // 30 % 3 + 1), 0.8)
end

local function startVoice()
    recorder = Host.RecordVoiceClass()
    if recorder:StartRecord(10) then
        Log.Info("recording a voice message", "Sound")
    else
        Log.Info("no microphone: no voice message (run with --microphone FILE.wav)", "Sound")
        recorder = nil
    end
end

local function stopVoice()
    if not recorder then
        return
    end
    local seconds = recorder:StopRecord(1, voiceFolder, true)
    Log.Info(string.format("voice message of %.2f s saved as %s", seconds, voiceFolder .. "/recordFile1.mp3"),
             "Sound")
end

local function playVoice()
    if not recorder then
        return
    end
    local clip = Host.WavUtility.ToAudioClipFromString(voiceFolder .. "/recordFile1.mp3")
    if not clip then
        return
    end
    voiceSource = voiceSource or am.gameObject:AddComponent("AudioSource")
    voiceSource.clip = clip
    voiceSource:Play()
    am:ModifyBackgroundVolume(0.3) -- the music steps back while the message plays
    Log.Info("Sound", "playing the voice message ({0} frames at {1} Hz)", { clip.samples, clip.frequency })
end

function Sound.Start()
    voiceFolder = Host.Engine.Application.persistentDataPath .. "/voice"
    Host.RecordVoiceClass():ClearClipCache(voiceFolder) -- messages of an earlier run
    am = Host.KSV.AudioManager.GetInstance()
    am.MusicVolume = 0.7
    am:PlayBackground("Sounds/lobby", 1, 0)
end

function Sound.Update(frame)
    if frame == 60 then
        startVoice()
    elseif frame == 240 then
        stopVoice()
        am:PlayBackground("Sounds/table", 1, 2.0)
    elseif frame == 300 then
        playVoice()
    elseif frame == 560 then
        am:StopBackground(1.0)
    end
    if voiceSource and frame > 300 and not voiceSource.isPlaying then
        am:RestoreBackgroundVolume()
        voiceSource = nil
    end
    if frame % 30 == 0 and frame < 560 then
        click(frame)
    end
end

return Sound
