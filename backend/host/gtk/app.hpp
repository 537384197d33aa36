#pragma once

#include <functional>
#include <optional>
#include <string>

namespace brivo::host::gtk {

class MainWindow;

struct AppOptions {
    // Only the automation build sets this: WebDriver may then take over the window.
    bool allow_automation = false;
    // Runs once the window exists, before the UI is loaded into it.
    std::function<void(MainWindow&)> before_load;
    // The play-root given on the command line, opened as if chosen on the start screen.
    std::optional<std::string> start_play_root;
};

// Starts the desktop application and runs it until its window is gone. A failure to
// start is written to stderr and gives a non-zero status.
int run_app(const AppOptions& options);

}  // namespace brivo::host::gtk
