/*
 * Keeps the subcommands in one map by name, filled by Registration constructors and read through
 * All.
 */
#include "app/Command.h"

namespace tilehost::app {

namespace {
std::map<std::string, Command>& Registry()
{
    // Created on first use, so registrations in other files can run in any order.
    static std::map<std::string, Command> commands;
    return commands;
}
} // namespace

Command::Registration::Registration(std::string name, std::string summary, Main main)
{
    // Copied first because name is moved from below. A second registration under the same name
    // replaces the first.
    auto key = name;
    Registry()[key] = Command{std::move(name), std::move(summary), std::move(main)};
}

const std::map<std::string, Command>& Command::All()
{
    return Registry();
}

} // namespace tilehost::app
