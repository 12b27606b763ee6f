#pragma once
// The files `tilehost new` writes: src/app/skeleton/ and the demo's bootstrap, built into the
// executable so that it needs nothing beside it. "@NAME@" and "@KEY@" in them stand for the
// game's name and its fresh script key.
#include <vector>

namespace tilehost::app {

struct SkeletonFile {
    const char* path; // relative to the new game's folder
    const char* text;
};

const std::vector<SkeletonFile>& SkeletonFiles();

} // namespace tilehost::app
