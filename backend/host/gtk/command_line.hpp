#pragma once

#include <optional>
#include <string>

namespace brivo::host::gtk {

// `brivo-rezevi [PLAY-ROOT]`: what the desktop entry's %f and a shell hand over.
struct CommandLine {
    enum class Action { run, help, version, refuse };
    Action action = Action::run;
    // An absolute path, made so against the working folder: the page keeps it as the
    // settings' last play-root, which must not depend on where the program was started.
    std::optional<std::string> play_root;
    std::string refusal;  // why the arguments were refused, for Action::refuse
};

CommandLine parse_command_line(int argc, char** argv);

// Handles --help, --version and refused arguments itself; otherwise runs the application.
struct AppOptions;
int run_with_arguments(int argc, char** argv, AppOptions options);

}  // namespace brivo::host::gtk
