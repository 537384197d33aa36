#pragma once

#include <vector>

#include "commands/command.hpp"

namespace brivo::commands {

// Every command the UI layer can call, in one table.
std::vector<Command> command_table();

}  // namespace brivo::commands
