// The notification queue and event actions against the plainest code that does the same work,
// in the same run: a vector of std::function called in a loop (under a mutex per message, for the
// queue), and four std::functions called directly (for Emit).
#include "host/messaging/EventAction.h"
#include "host/messaging/NotificationManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

using namespace tilehost::host;
using Clock = std::chrono::steady_clock;

namespace {

// Runs subject and baseline in alternating batches, so that both see the same machine state,
// and reports both per-item times and their ratio.
template <class Subject, class Baseline>
void Compare(benchmark::State& state, int batch, Subject subject, Baseline baseline, const char* baselineName)
{
    double subjectNs = 0, baselineNs = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        subject(batch);
        auto t1 = Clock::now();
        baseline(batch);
        auto t2 = Clock::now();
        subjectNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baselineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        count += batch;
    }
    state.counters["ns_ours"] = subjectNs / static_cast<double>(count);
    state.counters[std::string("ns_") + baselineName] = baselineNs / static_cast<double>(count);
    state.counters["ratio"] = subjectNs / baselineNs;
    state.counters["per_s"] = 1e9 * static_cast<double>(count) / subjectNs;
}

void NotifyAndDispatchVsLockedVectorLoop(benchmark::State& state)
{
    PLOV::NotificationManager nm;
    std::int64_t sum = 0;
    nm.Subscribe("tick", PLOV::NotificationManager::MsgCallback::Make(
                             [&](const PLOV::MessageObject& m) { sum += *std::any_cast<int>(&m.MsgValue); }));
    std::mutex mutex;
    std::vector<int> queue;
    std::vector<std::function<void(int)>> subscribers{[&](int v) { sum += v; }};
    Compare(
        state, 256,
        [&](int n) {
            for (int k = 0; k < n; ++k)
                nm.Notify("tick", k);
            nm.Update();
        },
        [&](int n) {
            for (int k = 0; k < n; ++k) {
                std::lock_guard lock(mutex);
                queue.push_back(k);
            }
            std::lock_guard lock(mutex);
            for (int v : queue)
                for (const auto& f : subscribers)
                    f(v);
            queue.clear();
        },
        "vector_loop");
    benchmark::DoNotOptimize(sum);
}

void EmitToFourVsDirectCalls(benchmark::State& state)
{
    SnapshotThreads::ClaimMainThread(); // as the host does at start-up: emits on the main thread
    EventAction<int> ev;
    std::int64_t sum = 0;
    std::vector<std::function<void(int)>> direct;
    for (int k = 0; k < 4; ++k) {
        auto f = [&sum, k](int v) { sum += v + k; };
        direct.emplace_back(f);
        ev.On(Callable<int>::Make(f));
    }
    Compare(
        state, 1024,
        [&](int n) {
            for (int k = 0; k < n; ++k)
                ev.Emit(k);
        },
        [&](int n) {
            for (int k = 0; k < n; ++k) {
                direct[0](k);
                direct[1](k);
                direct[2](k);
                direct[3](k);
            }
        },
        "direct");
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(NotifyAndDispatchVsLockedVectorLoop);
BENCHMARK(EmitToFourVsDirectCalls);
