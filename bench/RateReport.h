#pragma once
// Counters for benchmarks that race our path against a bare baseline over the same items:
// items per second for each, and "ratio" = ours / bare throughput (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <string>

inline void ReportRates(benchmark::State& state, double bareSeconds, double oursSeconds, double items,
                        const char* unit)
{
    state.counters[std::string("bare_") + unit] = benchmark::Counter(items / bareSeconds);
    state.counters[std::string("ours_") + unit] = benchmark::Counter(items / oursSeconds);
    state.counters["ratio"] = benchmark::Counter(bareSeconds / oursSeconds);
}
