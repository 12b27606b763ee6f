#pragma once
// Frame costs as the main thread's processor time: frames are compared by the work they take,
// which other processes on a busy machine cannot inflate.
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace tilehost::bench {

// The calling thread's processor time in milliseconds.
inline double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What one call of `frame` cost, in milliseconds.
template <class Frame> double TimeFrame(Frame& frame)
{
    const double start = ThreadMs();
    frame();
    return ThreadMs() - start;
}

// What each of `frames` calls of `frame` cost, in milliseconds.
template <class Frame> std::vector<double> TimeFrames(int frames, Frame frame)
{
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f)
        ms.push_back(TimeFrame(frame));
    return ms;
}

// Two loops' frames in turn, one of each at a time, so that a change in the machine's load falls
// on both alike: what each call cost, in milliseconds.
template <class First, class Second>
std::pair<std::vector<double>, std::vector<double>> TimeFramesInTurn(int frames, First first, Second second)
{
    std::pair<std::vector<double>, std::vector<double>> ms;
    ms.first.reserve(static_cast<std::size_t>(frames));
    ms.second.reserve(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        ms.first.push_back(TimeFrame(first));
        ms.second.push_back(TimeFrame(second));
    }
    return ms;
}

struct Distribution {
    double mean = 0, median = 0, p99 = 0, max = 0;
};

inline Distribution Describe(std::vector<double> ms)
{
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    return {std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size()), at(0.5), at(0.99),
            ms.back()};
}

} // namespace tilehost::bench
