#pragma once
// Names for code addresses of a finished process, from the module files it had mapped: one
// addr2line run per module (argument vector only, no shell). Without addr2line, or for a module
// it cannot read, frames keep "??" and their module+offset.
#include <cstdint>
#include <string>
#include <vector>

namespace tilehost::engine {

// One executable mapping of the dead process ("start-end r-xp offset dev inode path").
struct ModuleMapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t fileOffset = 0;
    std::string path;

    // Parses one line of /proc/<pid>/maps; false for lines that are not executable file mappings.
    static bool Parse(const std::string& line, ModuleMapping& out);
};

struct Symbol {
    std::string function; // "??" when unknown
    std::string location; // "file:line" when known, else "module+0xoffset"
    std::string module;   // the file it is in; empty when in none
};

// For each address (a return address unless `exact`), its symbol.
struct SymbolQuery {
    std::uintptr_t address = 0;
    bool exact = false; // the faulting instruction itself, not a return address
};
std::vector<Symbol> Symbolise(const std::vector<SymbolQuery>& queries,
                              const std::vector<ModuleMapping>& modules);

} // namespace tilehost::engine
