/*
 * Collects single-frame requests and one repeat interval, then answers per frame which files to
 * write. Text requests and the interval are validated on the way in, and a bad one throws before
 * any state changes. Wants and FilesFor test the same two conditions, so a change to one must be
 * made in the other.
 */
#include "engine/render/ScreenshotPlan.h"

#include "engine/core/Error.h"

#include <charconv>
#include <cstdio>

namespace tilehost::engine {

void ScreenshotPlan::AddFrame(const std::string& text)
{
    const auto colon = text.find(':');
    std::int64_t frame = 0;
    const char* end = text.data() + (colon == std::string::npos ? text.size() : colon);
    const auto [last, error] = std::from_chars(text.data(), end, frame);
    // The first colon splits, so "12:a:b.png" gives frame 12 and file "a:b.png". Checking last
    // against end rejects trailing characters, as in "12x:a.png".
    if (colon == std::string::npos || colon == 0 || error != std::errc{} || last != end || frame < 1 ||
        colon + 1 == text.size())
        throw Error("--screenshot needs FRAME:FILE with FRAME a frame number from 1, got '" + text + "'");
    AddFrame(frame, text.substr(colon + 1));
}

void ScreenshotPlan::AddFrame(std::int64_t frame, std::filesystem::path file)
{
    m_frames.push_back({frame, std::move(file)});
}

void ScreenshotPlan::SetEvery(std::int64_t every, std::filesystem::path dir)
{
    if (every < 1)
        throw Error("--screenshot-every needs a number of frames from 1, got " + std::to_string(every));
    if (dir.empty()) throw Error("--screenshot-every needs --screenshot-dir DIR");
    m_every = every;
    m_dir = std::move(dir);
}

bool ScreenshotPlan::Wants(std::int64_t frame) const
{
    // m_every stays 0 until SetEvery succeeds, and testing it first avoids a modulo by zero.
    if (m_every > 0 && frame % m_every == 0) return true;
    for (const Shot& shot : m_frames)
        if (shot.frame == frame) return true;
    return false;
}

std::vector<std::filesystem::path> ScreenshotPlan::FilesFor(std::int64_t frame) const
{
    std::vector<std::filesystem::path> files;
    for (const Shot& shot : m_frames)
        if (shot.frame == frame) files.push_back(shot.file);
    // A frame asked for both ways gets both files: with an interval of 60, frame 120 also yields
    // frame-000120.png.
    if (m_every > 0 && frame % m_every == 0) {
        char name[40];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        files.push_back(m_dir / name);
    }
    return files;
}

} // namespace tilehost::engine
