// `tilehost test [DIR] [--verbose] [--timeout S]`: runs a game's Lua tests (*_test.lua).
#include "app/Command.h"
#include "app/GameFolder.h"
#include "app/LuaTestRunner.h"
#include "engine/core/Error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tilehost::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = R"(usage: tilehost test [DIR] [options]

Runs every *_test.lua file under DIR (default: this folder; recursively, in sorted order, hidden
folders skipped), each in a fresh Lua state with the standard libraries, the "rapidjson" module
and these functions:

  test(name, fn)                         a test; a file's tests run in the order given
  expect_eq(actual, expected [, msg])    equal, tables compared deeply (the first difference shown)
  expect_ne(actual, other [, msg])       not equal
  expect_true(value [, msg]), expect_false(value [, msg])
  expect_error(fn [, pattern])           fn raises an error matching the Lua pattern; its message

require("a.b") finds a/b.lua in the test file's folder, then DIR/server, DIR/Scripts, DIR.
Prints a line per failing test ("file:line: FAIL name: message"), then "N passed, N failed".
Exits with 1 when a test failed, a file did not load or no test file was found.

options:
  --verbose      name every test that passed as well
  --timeout S    seconds one test may run before it fails (default 60; 0: no limit)
  --help         this text
)";

// What the command line sets; the initial values are the defaults that the usage text promises.
struct TestOptions {
    fs::path folder = ".";
    bool verbose = false;
    double timeout = 60;
};

// Returns false for help and throws Error for arguments it cannot read. On true, options.folder is
// an existing folder.
bool ParseArgs(const std::vector<std::string>& args, TestOptions& options)
{
    // Needed because options.folder starts as "." and so cannot show by being empty that no folder
    // was given.
    bool folderGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else if (arg == "--timeout") {
            if (i + 1 >= args.size()) throw Error("--timeout needs a value");
            const std::string& text = args[++i];
            char* end = nullptr;
            options.timeout = std::strtod(text.c_str(), &end);
            // Written as !(x >= 0) rather than x < 0 so that "nan", which strtod accepts, is
            // refused along with negative numbers. In "5s" the end pointer stops at the s, and
            // empty text is tested separately because it leaves nothing for that check to catch.
            if (text.empty() || *end != '\0' || !(options.timeout >= 0))
                throw Error("--timeout needs a number of seconds, got '" + text + "'");
        } else if (!arg.empty() && arg[0] == '-') {
            throw Error("unknown option '" + arg + "'");
        } else if (!folderGiven) {
            options.folder = arg;
            folderGiven = true;
        } else {
            throw Error("one folder at a time, got '" + arg + "' as well");
        }
    }
    // Checked after the loop, so it covers the default folder too, and a wrong path is reported
    // with the usage text before any search begins.
    if (!fs::is_directory(options.folder)) throw Error("no folder '" + options.folder.string() + "'");
    return true;
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The length test keeps "." itself from counting as hidden, while ".git" does.
    return name.size() > 1 && name[0] == '.';
}

// The test files under the folder, as they are shown (the folder as given, then the relative path).
std::vector<fs::path> FindTestFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && IsHidden(it->path())) {
            // Has to be called before the iterator moves on, since it cancels the descent that the
            // next ++it would make. The starting folder is not tested itself, so a hidden one
            // named on the command line is still searched.
            it.disable_recursion_pending();
            continue;
        }
        // Rebuilding the path from the folder as given keeps the output short: with "." the file
        // ./ui/menu_test.lua is shown as ui/menu_test.lua.
        if (it->is_regular_file() && IsGameTestFile(it->path()))
            files.push_back((folder / fs::relative(it->path(), folder)).lexically_normal());
    }
    // Directory iteration has no set order, so sorting is what makes the order of runs and output
    // repeatable.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.generic_string() < b.generic_string(); });
    return files;
}

// Returns 0 after help or when nothing failed, 1 after a failure or when no test file was found,
// and 2 for unreadable arguments.
int Test(const std::vector<std::string>& args)
{
    TestOptions options;
    try {
        if (!ParseArgs(args, options)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "tilehost test: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    const std::vector<fs::path> files = FindTestFiles(options.folder);
    if (files.empty()) {
        // Ends with the same summary form as a normal run, so a reader of the output finds the
        // counts in either case.
        std::printf("no *_test.lua files under %s\n0 passed, 0 failed\n", options.folder.string().c_str());
        return 1;
    }
    int passed = 0, failed = 0;
    for (const fs::path& path : files) {
        // The folders are listed in the order the usage text gives for require. For
        // game/Scripts/ui/menu_test.lua under game they are game/Scripts/ui, game/server,
        // game/Scripts and game.
        LuaTestFile file{
            path,
            {path.parent_path(), options.folder / "server", options.folder / "Scripts", options.folder}};
        const LuaTestResult result = RunLuaTestFile(file, options.timeout);
        if (options.verbose)
            for (const std::string& name : result.passes)
                std::printf("%s: ok %s\n", path.generic_string().c_str(), name.c_str());
        for (const std::string& failure : result.failures)
            std::printf("%s\n", failure.c_str());
        // Flushed after each file, so its results are out before the next one starts, even when
        // output goes to a pipe.
        std::fflush(stdout);
        passed += result.passed;
        // Counts the reported lines, so anything in the failures list makes the exit code 1.
        failed += static_cast<int>(result.failures.size());
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed > 0 ? 1 : 0;
}

// Its construction at program start registers Test as the "test" command.
const Command::Registration
    registration("test", "run a game's Lua tests, *_test.lua (tilehost test DIR --help)", Test);

} // namespace
} // namespace tilehost::app
