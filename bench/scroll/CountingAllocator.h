#pragma once
namespace tilehost::bench {
// Calls of the global operator new so far in this executable.
long AllocationCount();
} // namespace tilehost::bench
