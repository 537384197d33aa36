#include <algorithm>
#include <string_view>
#include <vector>

#include "host/gtk/app.hpp"
#include "host/gtk/command_line.hpp"

// The same application with WebDriver allowed to drive it. WebKitWebDriver starts this
// program with the session's arguments and --automation of its own, which changes nothing
// here: automation is allowed in any case.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::erase_if(args, [](const char* arg) { return std::string_view(arg) == "--automation"; });
    args.push_back(nullptr);
    return brivo::host::gtk::run_with_arguments(static_cast<int>(args.size()) - 1, args.data(),
                                                {.allow_automation = true, .before_load = {}, .start_play_root = {}});
}
