#pragma once
// The subcommands of the tilehost executable. Each command lives in its own file and registers
// itself with a static Command::Registration, so adding one never edits a shared list.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tilehost::app {

struct Command {
    using Main = std::function<int(const std::vector<std::string>& args)>;

    std::string name;
    std::string summary; // one line for `tilehost --help`
    Main main;

    struct Registration {
        Registration(std::string name, std::string summary, Main main);
    };

    static const std::map<std::string, Command>& All();
};

} // namespace tilehost::app
