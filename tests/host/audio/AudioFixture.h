#pragma once
// The host with an audio system that keeps what it mixes, sound files made at run time by
// Python's wave module and sox, and the mix read back sample by sample.
#include "engine/audio/AudioSystem.h"
#include "host/HostFixture.h"
#include "host/security/CliSupport.h"

#include <fstream>

namespace tilehost::test {

class AudioFixture : public HostFixture {
  protected:
    AudioFixture()
    {
        WriteBootstrap();
        Audio();
    }

    engine::AudioSystem& Audio(engine::AudioSettings settings = {})
    {
        if (m_audio == nullptr || settings.microphone != engine::AudioSettings::Microphone::None) {
            settings.keepMix = true;
            m_audio = &engine::AudioSystem::Install(*engine, settings);
        }
        return *m_audio;
    }

    std::filesystem::path Resources() const { return engine->GetResources()->Root(); }
    std::filesystem::path Persistent() const { return engine->GetStorage()->PersistentDataPath(); }

    // A WAV file written by Python's wave module: `frames` frames whose integer sample values are
    // the Python expression `value` of the frame index i and the channel c.
    void PythonWav(const std::filesystem::path& path, int rate, int channels, int width, long frames,
                   const std::string& value)
    {
        std::filesystem::create_directories(path.parent_path());
        const std::string py = path.string() + ".py";
        const char* pack = width == 1 ? "B" : width == 2 ? "h" : "i";
        std::ofstream(py) << "import wave, struct\n"
                          << "w = wave.open(r'" << path.string() << "', 'wb')\n"
                          << "w.setnchannels(" << channels << "); w.setsampwidth(" << width
                          << "); w.setframerate(" << rate << ")\n"
                          << "data = bytearray()\n"
                          << "for i in range(" << frames << "):\n"
                          << "    for c in range(" << channels << "):\n"
                          << "        v = int(" << value << ")\n"
                          << (width == 3 ? "        data += struct.pack('<i', v)[:3]\n"
                                         : std::string("        data += struct.pack('<") + pack + "', v)\n")
                          << "w.writeframes(bytes(data)); w.close()\n";
        host::test::Run(std::string(TILEHOST_PYTHON) + " " + py);
        std::filesystem::remove(py);
    }

    // A packaged sound "Sounds/<name>" holding one level (16-bit mono at the mix rate).
    void Level(const std::string& name, double level, double seconds)
    {
        PythonWav(Resources() / "Sounds" / (name + ".wav"), 48000, 1, 2, static_cast<long>(seconds * 48000),
                  std::to_string(static_cast<int>(level * 32768)));
    }

    // The left channel of the last frame mixed.
    float Heard() const
    {
        return m_audio->Mixed().empty() ? 0.0f : m_audio->Mixed()[m_audio->Mixed().size() - 2];
    }

    void Run(const std::string& lua) { Env().Run(lua, "=test"); }

  private:
    engine::AudioSystem* m_audio = nullptr;
};

} // namespace tilehost::test
