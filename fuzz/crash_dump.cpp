// Reads arbitrary text as a crash dump left on disk: it must parse (into a report) or fail with a
// tilehost::Error, never crash.
#include "engine/core/Error.h"
#include "engine/platform/CrashDump.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto dump =
            tilehost::engine::CrashDump::Parse(std::string(reinterpret_cast<const char*>(data), size));
        (void)dump.ReportText();
    } catch (const tilehost::Error&) {
    }
    return 0;
}
