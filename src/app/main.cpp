// tilehost: runs a Lua-scripted game and offers the tools around it.
#include "app/Command.h"
#include "engine/core/Error.h"

#include <cstdio>
#include <exception>

using tilehost::app::Command;

namespace {
void PrintUsage()
{
    std::printf("usage: tilehost COMMAND [ARGS...]\n\ncommands:\n");
    // Names are padded to ten columns so the summaries line up; a longer name pushes its own
    // summary right.
    for (const auto& [name, command] : Command::All())
        std::printf("  %-10s %s\n", name.c_str(), command.summary.c_str());
    std::printf("\n`tilehost COMMAND --help` explains a command's flags; `tilehost --version` prints the "
                "version.\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("tilehost %s\n", TILEHOST_VERSION);
        return 0;
    }
    // A bare `tilehost` exits with 2 as a usage error, while asking for help exits with 0. Testing
    // argc first keeps argv[1] from being read when there is no argument.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintUsage();
        return argc < 2 ? 2 : 0;
    }
    const auto& commands = Command::All();
    auto it = commands.find(argv[1]);
    if (it == commands.end()) {
        std::fprintf(stderr, "tilehost: unknown command '%s'\n\n", argv[1]);
        PrintUsage();
        return 2;
    }
    // The command gets its own arguments only: `tilehost COMMAND a b` passes {a, b}.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return it->second.main(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tilehost %s: %s\n", argv[1], e.what());
        return 1;
    }
}
