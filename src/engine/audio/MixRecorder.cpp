/*
 * Streams the mix to a float WAV file, opened at construction and closed by the destructor.
 */
#include "engine/audio/MixRecorder.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

namespace tilehost::engine {

MixRecorder::MixRecorder(const std::string& path, int rate, int channels) : m_path(path)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (m_file == nullptr)
        throw Error("cannot write the audio record '" + path + "': " + sf_strerror(nullptr));
    // Has libsndfile rewrite the header after each write, which keeps the length in it current.
    sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    sf_command(m_file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE); // it holds the time of day
}

MixRecorder::~MixRecorder()
{
    sf_close(m_file);
}

void MixRecorder::Write(const float* frames, int count)
{
    // Both counts are frames, not floats. A short write is only logged, so the mix carries on
    // without it.
    if (sf_writef_float(m_file, frames, count) != count)
        LogWarning("audio record '" + m_path + "': " + sf_strerror(m_file));
}

} // namespace tilehost::engine
