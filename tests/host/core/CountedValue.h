#pragma once
// A value for SnapshotSlot tests that counts its live copies (so a test sees every replaced value
// freed) and holds one number twice (a reader that sees the copies differ read freed or
// half-built memory).
#include <atomic>

namespace tilehost::host::test {

inline std::atomic<int> g_live{0};

struct Counted {
    int a = 0, b = 0;
    explicit Counted(int v) : a(v), b(v) { ++g_live; }
    Counted(const Counted& o) : a(o.a), b(o.b) { ++g_live; }
    Counted(Counted&& o) noexcept : a(o.a), b(o.b) { ++g_live; }
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --g_live; }
};

} // namespace tilehost::host::test
