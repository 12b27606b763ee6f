#include "engine/platform/Symboliser.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tilehost::engine {

namespace {

// The whole text has to be hex digits: an empty text, a "0x" prefix, trailing characters or a
// value too large all fail.
bool ParseHex(std::string_view text, std::uintptr_t& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string HexText(std::uintptr_t value)
{
    // Room for "0x", two digits per byte and the terminator: 19 characters for an 8-byte address.
    char buffer[2 + 2 * sizeof(value) + 1];
    std::snprintf(buffer, sizeof(buffer), "0x%jx", static_cast<std::uintmax_t>(value));
    return buffer;
}

// Whether addresses of this module are its own virtual addresses (a fixed-address executable)
// rather than relative to where it was loaded.
bool IsFixedAddressElf(const std::string& path)
{
    // The first 18 bytes reach just past the ELF type field at offset 16.
    unsigned char head[18] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof(head))) return false;
    if (head[0] != 0x7f || head[1] != 'E' || head[2] != 'L' || head[3] != 'F') return false;
    // Byte 5 holds the byte order, and 2 means big-endian, so the type's two bytes are joined
    // accordingly.
    const int type = head[5] == 2 ? (head[16] << 8 | head[17]) : (head[17] << 8 | head[16]);
    return type == 2; // ET_EXEC
}

// Runs addr2line on one module; returns its output lines (two per address), empty on failure.
std::vector<std::string> RunAddr2Line(const std::string& module, const std::vector<std::string>& addresses)
{
    std::vector<std::string> args{"addr2line", "-C", "-f", "-e", module};
    args.insert(args.end(), addresses.begin(), addresses.end());
    // argv points into the strings of args, which must stay unchanged until the child is spawned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child, apart from the copy made as its
    // standard output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        // Read to the end before waiting, as a child blocked on a full pipe would never exit. The
        // end is seen only because the parent has closed its own write end.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof(buffer));
            if (n > 0)
                output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // The child is waited for only if it was spawned. Any exit other than status 0 discards the
    // output, even if some lines arrived.
    if (spawned != 0 || ::waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

bool ModuleMapping::Parse(const std::string& line, ModuleMapping& out)
{
    // start-end perms offset dev inode path (the path may hold spaces)
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode;
    if (!(fields >> range >> perms >> offset >> device >> inode)) return false;
    const auto dash = range.find('-');
    // The third permission letter is the execute flag, so "r-xp" passes and "rw-p" does not.
    if (dash == std::string::npos || perms.size() < 3 || perms[2] != 'x') return false;
    ModuleMapping m;
    if (!ParseHex(std::string_view(range).substr(0, dash), m.start) ||
        !ParseHex(std::string_view(range).substr(dash + 1), m.end) || !ParseHex(offset, m.fileOffset) ||
        m.end <= m.start)
        return false;
    // The fields before the path hold no slash, so the first one starts the path and spaces in it
    // survive. Entries such as "[vdso]" have none and are refused.
    const auto slash = line.find('/');
    if (slash == std::string::npos) return false;
    m.path = line.substr(slash);
    // Assigned only after every check, so a refused line leaves out untouched.
    out = std::move(m);
    return true;
}

std::vector<Symbol> Symbolise(const std::vector<SymbolQuery>& queries,
                              const std::vector<ModuleMapping>& modules)
{
    std::vector<Symbol> symbols(queries.size(), Symbol{"??", {}, {}});
    // Per module: the query indices and the addresses inside its file.
    std::map<std::string, std::vector<std::pair<std::size_t, std::uintptr_t>>> byModule;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // A return address is the instruction after the call, which may belong to the next line or
        // even the next function. One byte back falls inside the call: 0x1005 is looked up as
        // 0x1004.
        const std::uintptr_t address = queries[i].exact ? queries[i].address : queries[i].address - 1;
        for (const auto& m : modules) {
            if (address < m.start || address >= m.end) continue;
            // For a mapping at 0x7f0000001000 with file offset 0x1000, address 0x7f0000001234
            // gives 0x234 + 0x1000 = 0x1234.
            const std::uintptr_t relative = address - m.start + m.fileOffset;
            symbols[i].location = m.path + "+" + HexText(relative);
            symbols[i].module = m.path;
            // The query index travels with the address so that answers grouped by module find
            // their way back to the caller's order.
            byModule[m.path].emplace_back(i, IsFixedAddressElf(m.path) ? address : relative);
            break;
        }
    }
    for (const auto& [module, entries] : byModule) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(module, ec)) continue; // gone since the crash
        std::vector<std::string> addresses;
        for (const auto& entry : entries)
            addresses.push_back(HexText(entry.second));
        const auto lines = RunAddr2Line(module, addresses);
        // Answers are matched by position alone, so with a wrong line count names could land on
        // the wrong frames. The module is skipped instead.
        if (lines.size() != 2 * entries.size()) continue;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            Symbol& symbol = symbols[entries[k].first];
            symbol.function = lines[2 * k];
            if (lines[2 * k + 1].rfind("??", 0) != 0) symbol.location = lines[2 * k + 1];
        }
    }
    return symbols;
}

} // namespace tilehost::engine
