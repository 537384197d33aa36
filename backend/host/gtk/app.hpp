#pragma once

#include <functional>

namespace brivo::host::gtk {

class MainWindow;

struct AppOptions {
    // Only the automation build sets this: WebDriver may then take over the window.
    bool allow_automation = false;
    // Runs once the window exists, before the UI is loaded into it.
    std::function<void(MainWindow&)> before_load;
};

// Starts the desktop application and runs it until its window is gone. A failure to
// start is written to stderr and gives a non-zero status.
int run_app(const AppOptions& options);

}  // namespace brivo::host::gtk
