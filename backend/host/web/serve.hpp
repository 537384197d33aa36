#pragma once

#include <string_view>

namespace brivo::host::web {

inline constexpr std::string_view kServeUsage = "brivo-rezevi-web serve [--port N] [--settings-dir DIR]";

// `serve [--port N] [--settings-dir DIR]`: the UI and its host over HTTP on 127.0.0.1.
// Prints the address with its access token as the first line of standard output, then
// serves until killed. DIR replaces the user's settings folder (several hosts side by side
// under one Wine prefix keep their own).
int run_serve(int argc, char** argv);

}  // namespace brivo::host::web
