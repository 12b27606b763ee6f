// `tilehost api`: the script-visible surface, from the same registrations the game runs with.
#include "app/Command.h"

#include "app/HostApi.h"
#include "engine/core/Error.h"

#include <cstdio>
#include <fstream>

namespace tilehost::app {

namespace {
int ApiMain(const std::vector<std::string>& args)
{
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: tilehost api [--luals FILE]\n\n"
                    "Prints every class, member, enumeration and function that scripts reach under Host.\n"
                    "  --luals FILE  writes annotations for the Lua language server to FILE instead\n");
        return 0;
    }
    // Anything but --luals with exactly one file is a usage mistake and gives status 2, while a
    // failed write below throws.
    if (!args.empty() && (args[0] != "--luals" || args.size() != 2)) {
        std::fprintf(stderr, "tilehost api: expected no arguments or --luals FILE\n");
        return 2;
    }
    if (args.empty()) {
        std::fputs(HostApiListing().c_str(), stdout);
        return 0;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out << HostApiAnnotations();
    // Closing flushes what is still buffered, so the single check after it catches a failed open,
    // a failed write and a failed flush alike. Checking before the close could miss a full disk.
    out.close();
    if (!out) throw Error("cannot write " + args[1]);
    std::printf("wrote %s\n", args[1].c_str());
    return 0;
}

// Constructing this static object is what adds the command to the table; nothing calls ApiMain by
// name.
const Command::Registration
    registration("api", "lists the script-visible surface (--luals FILE: editor annotations)", ApiMain);
} // namespace

} // namespace tilehost::app
