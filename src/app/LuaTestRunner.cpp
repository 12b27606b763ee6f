/*
 * Runs one Lua test file in an environment of its own and sorts its tests into passes and failure
 * lines. The assertion library is loaded first, into a global table, then the test file, which
 * registers its tests as it runs; only then are they counted and run by index, from 1 as Lua
 * counts. One environment serves the whole file, so a global changed by one test is seen by the
 * next.
 */
#include "app/LuaTestRunner.h"

#include "engine/core/Files.h"
#include "lua/Environment.h"
#include "lua/ErrorBridge.h"
#include "lua/FolderModules.h"

namespace tilehost::app {

extern const char* const kLuaTestLibrary; // LuaTestLibrary.cpp

namespace {
// The library's own table, out of the way of the test file's globals.
constexpr const char* kLibrary = "__tilehost_test";
} // namespace

LuaTestResult RunLuaTestFile(const LuaTestFile& file, double secondsPerTest)
{
    LuaTestResult result;
    const std::string shown = file.path.generic_string();
    lua::ScriptLimits limits = lua::ScriptLimits::Defaults();
    limits.callSeconds = secondsPerTest;
    lua::Environment env(limits);
    env.SetModuleLoader(lua::FolderModuleLoader(file.modules));
    // Wrapping the library in a function called at once keeps its locals private and stores the
    // table it returns. The newline before "end" keeps a closing line comment from swallowing it.
    env.Run(std::string(kLibrary) + " = (function()\n" + kLuaTestLibrary + "\nend)()", "=tilehost test");
    try {
        env.Run(engine::ReadFileText(file.path), "@" + shown);
    } catch (const lua::ScriptError& e) {
        result.failures.push_back(shown + ": FAIL does not load: " + e.Message());
        return result;
    } catch (const Error& e) {
        result.failures.push_back(shown + ": FAIL does not load: " + e.what());
        return result;
    }
    const int count = env.Evaluate<int>(std::string("return ") + kLibrary + ".count()");
    for (int i = 1; i <= count; ++i) {
        const std::string index = std::to_string(i);
        const auto name =
            env.Evaluate<std::string>(std::string("return ") + kLibrary + ".name(" + index + ")");
        std::string failure;
        try {
            // An empty string means a pass; other text goes into the failures as it is.
            failure = env.Evaluate<std::string>(std::string("return ") + kLibrary + ".run(" + index + ")");
        } catch (const lua::ScriptError& e) {
            // Raised past the test's own handler: the time budget, or memory.
            failure = env.Evaluate<std::string>(std::string("return ") + kLibrary + ".where(" + index + ")") +
                      ": " + e.Message();
        }
        if (failure.empty()) {
            ++result.passed;
            result.passes.push_back(name);
        } else {
            result.failures.push_back(failure);
        }
    }
    return result;
}

} // namespace tilehost::app
