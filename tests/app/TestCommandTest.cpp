// `tilehost test`: a game's *_test.lua files, each in its own state, reported like any test
// runner; failures, errors and files that do not load all count as failed.
#include "AppFixture.h"

using namespace tilehost;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
class TestCommandTest : public test::AppTest {};

// Splits at newlines. A newline at the end adds no empty line, so "a\nb\n" gives two entries and
// the size is the number of lines printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

TEST_F(TestCommandTest, ReportsPassingFailingErroringAndBrokenFiles)
{
    Write("server/rules.lua", "local rules = {}\n"
                              "function rules.double(n) return n * 2 end\n"
                              "function rules.boom() error('no such rule') end\n"
                              "return rules\n");
    Write("server/rules/pass_test.lua", "local rules = require('rules')\n"
                                        "test('doubles', function() expect_eq(rules.double(2), 4) end)\n"
                                        "test('tables are equal deeply', function()\n"
                                        "  expect_eq({1, {x = 'a'}}, {1, {x = 'a'}})\n"
                                        "end)\n");
    Write("Scripts/fail_test.lua", "test('first difference', function()\n"
                                   "  expect_true(true)\n"
                                   "  expect_eq({1, {x = 2, y = 3}}, {1, {x = 2, y = 4}}, 'the board')\n"
                                   "end)\n"
                                   "test('passes after a failure', function() end)\n"
                                   "test('plain values', function() expect_eq('a', 'b') end)\n");
    Write("Scripts/error_test.lua", "local rules = require('rules')\n"
                                    "test('a module raises', function()\n"
                                    "  rules.boom()\n"
                                    "end)\n");
    Write("broken_test.lua", "test('never runs', function()\n  expect_eq(1 1)\nend)\n");
    // Ends in "test.lua" but not in "_test.lua". If it were picked up, its error would add a sixth
    // line and a fifth failure.
    Write("server/rules_notatest.lua", "error('not a test file')\n");

    const auto run = Tilehost({"test", "game"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const auto lines = Lines(run.output);
    // Four FAIL lines and the summary; without --verbose, passing tests print nothing. It is an
    // ASSERT because the checks below index into the lines.
    ASSERT_EQ(lines.size(), 5u) << run.output;
    // Sorted by path: Scripts/ sorts before broken_test.lua and server/.
    EXPECT_EQ(lines[0],
              "game/Scripts/error_test.lua:3: FAIL a module raises: game/server/rules.lua:3: no such rule");
    // The path leads to the first difference: element 2, then key y, where the test had 3 against
    // an expected 4. The call's own message comes before it and the whole actual value after it.
    EXPECT_EQ(lines[1],
              "game/Scripts/fail_test.lua:3: FAIL first difference: the board: differs at [2].y: expected 4, "
              "got 3 (in {1, {x = 2, y = 3}})");
    EXPECT_EQ(lines[2], "game/Scripts/fail_test.lua:6: FAIL plain values: expected \"b\", got \"a\"");
    EXPECT_THAT(lines[3],
                HasSubstr("game/broken_test.lua: FAIL does not load: game/broken_test.lua:2: ')' expected"));
    // Passed: two in pass_test.lua and one in fail_test.lua. Failed: one in error_test.lua, two in
    // fail_test.lua, and broken_test.lua, which counts once as a file.
    EXPECT_EQ(lines[4], "3 passed, 4 failed");
}

TEST_F(TestCommandTest, RequireLooksBesideTheTestThenInServerScriptsAndTheFolder)
{
    // Each folder has the modules of the folders before it as well, so the first one must win.
    const std::vector<std::pair<std::string, std::string>> folders{
        {"Scripts/t/", "near"}, {"server/", "server"}, {"Scripts/", "scripts"}, {"", "top"}};
    // Folder i gets modules m0 to m(i), each returning its folder's label. So m0 exists in all
    // four folders and must come from "near", m1 is in the last three and must come from "server",
    // and m3 is only at the top.
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (std::size_t module = 0; module <= i; ++module)
            Write(folders[i].first + "lib/m" + std::to_string(module) + ".lua",
                  "return '" + folders[i].second + "'\n");
    // The parentheses around the last require keep just its first result. Where require also
    // returns loader data, as in Lua 5.4, the table would otherwise get a fifth element and differ
    // from the expected one. The name with leading dots must not find m0 by climbing out of a
    // folder.
    Write("Scripts/t/lookup_test.lua",
          "test('order', function()\n"
          "  expect_eq({require('lib.m0'), require('lib.m1'), require('lib.m2'), (require('lib.m3'))},\n"
          "            {'near', 'server', 'scripts', 'top'})\n"
          "  expect_error(function() require('lib.m4') end, \"module 'lib.m4' not found\")\n"
          "  expect_error(function() require('..lib.m0') end, 'not found')\n"
          "end)\n"
          "test('the state is fresh for each file', function() leaked = true end)\n");
    // Sorts after Scripts/t/lookup_test.lua, so the global "leaked" has been set by the time this
    // file runs; in the other order the check would prove nothing.
    Write("Scripts/u_test.lua", "test('no globals of other files', function() expect_eq(leaked, nil) end)\n"
                                "test('rapidjson is there', function()\n"
                                "  expect_eq(require('rapidjson').decode('[1,2]'), {1, 2})\n"
                                "end)\n");
    const auto run = Tilehost({"test", "game", "--verbose"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("game/Scripts/t/lookup_test.lua: ok order\n"));
    EXPECT_THAT(run.output, HasSubstr("4 passed, 0 failed\n"));
}

TEST_F(TestCommandTest, AssertionsSayWhatWasExpected)
{
    Write("asserts_test.lua",
          "test('error without one', function() expect_error(function() end, 'boom') end)\n"
          "test('error of another text', function() expect_error(function() error('bang') end, 'boom') end)\n"
          "test('error text returned', function()\n"
          "  expect_eq(expect_error(function() error('boom', 0) end), 'boom')\n"
          "end)\n"
          "test('ne', function() expect_ne({1}, {1}) end)\n"
          "test('false', function() expect_false(0, 'zero is true in Lua') end)\n"
          "test('a missing key', function() expect_eq({a = 1}, {a = 1, b = 2}) end)\n"
          "test('tables holding themselves', function()\n"
          "  local a, b = {n = 1}, {n = 1}\n"
          "  a.self, b.self = a, b\n"
          "  expect_eq(a, b)\n"
          "  b.n = 2\n"
          "  expect_eq(a, b)\n"
          "end)\n");
    Write("misuse_test.lua", "test('fine', function() end)\ntest(42, function() end)\n");
    const auto run = Tilehost({"test", "game"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output,
                HasSubstr(":1: FAIL error without one: expected an error matching \"boom\", got none\n"));
    EXPECT_THAT(run.output,
                HasSubstr(":2: FAIL error of another text: expected an error matching \"boom\", got "
                          "\"game/asserts_test.lua:2: bang\"\n"));
    // Level 0 in error('boom', 0) keeps Lua from adding a position, so expect_error returns
    // exactly "boom". The "bang" above was raised without it and carries its file and line.
    EXPECT_THAT(run.output, Not(HasSubstr("error text returned")));
    EXPECT_THAT(run.output, HasSubstr(":6: FAIL ne: expected anything but {1}\n"));
    EXPECT_THAT(run.output, HasSubstr(":7: FAIL false: zero is true in Lua: expected false or nil, got 0\n"));
    // The key is missing from the actual table, so the comparison has to go over the expected
    // table's keys too.
    EXPECT_THAT(run.output, HasSubstr(":8: FAIL a missing key: differs at .b: expected 2, got nil"));
    EXPECT_THAT(run.output, HasSubstr(":14: FAIL tables holding themselves: differs at .n: expected 2, got 1"));
    EXPECT_THAT(run.output, HasSubstr("game/misuse_test.lua: FAIL does not load: game/misuse_test.lua:2: "
                                      "test(name, fn): the name must be "
                                      "a string"));
}

TEST_F(TestCommandTest, ARunawayTestFailsAloneOnItsTimeout)
{
    // The first test never returns by itself and has to be interrupted. The second shows that the
    // file's remaining tests still run afterwards.
    Write("slow_test.lua", "test('forever', function() while true do end end)\n"
                           "test('after it', function() expect_true(true) end)\n");
    const auto run = Tilehost({"test", "game", "--timeout", "0.2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output, HasSubstr("game/slow_test.lua:1: FAIL forever: "));
    EXPECT_THAT(run.output, HasSubstr("script ran longer than"));
    EXPECT_THAT(run.output, HasSubstr("1 passed, 1 failed\n"));
}

TEST_F(TestCommandTest, NothingToRunOrNoFolderIsAnError)
{
    Write("main.lua", "");
    // Would fail if it were run, so the "0 failed" below also proves that the folder was skipped.
    Write(".hidden/skipped_test.lua", "test('x', function() error('hidden folders are skipped') end)\n");
    const auto none = Tilehost({"test", "game"});
    // Finding no tests is an error, so a mistyped folder layout cannot pass for success. A folder
    // that does not exist gets 2, which sets it apart from a run that failed.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_THAT(none.output, HasSubstr("no *_test.lua files under game\n0 passed, 0 failed"));
    const auto missing = Tilehost({"test", "nowhere"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.output, HasSubstr("tilehost test: no folder 'nowhere'"));
    const auto help = Tilehost({"test", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, HasSubstr("expect_eq(actual, expected [, msg])"));
    EXPECT_THAT(Tilehost({"--help"}).output, HasSubstr("test       run a game's Lua tests"));
}
