#pragma once
// `tilehost test`'s engine: runs one *_test.lua file in a fresh script environment that has the
// standard libraries, the built-in "rapidjson" module and a small assertion library:
//   test(name, fn)                       registers a test; tests run in the order given
//   expect_eq(actual, expected [, msg])  deep comparison; a table difference names its first path
//   expect_ne(actual, other [, msg]), expect_true(value [, msg]), expect_false(value [, msg])
//   expect_error(fn [, pattern]) → msg   fn must raise an error whose text matches the Lua pattern
// Each test is its own call into the script, so a test that runs away meets the time budget alone.
#include <filesystem>
#include <string>
#include <vector>

namespace tilehost::app {

struct LuaTestFile {
    std::filesystem::path path;                 // the file, as it is shown
    std::vector<std::filesystem::path> modules; // where `require` looks, in order
};

struct LuaTestResult {
    int passed = 0;
    std::vector<std::string> failures; // "path:line: FAIL name: message", one per failed test
    std::vector<std::string> passes;   // the names of the tests that passed
};

// A file that does not load (syntax error, an error while it runs) is one failure naming it.
LuaTestResult RunLuaTestFile(const LuaTestFile& file, double secondsPerTest);

} // namespace tilehost::app
