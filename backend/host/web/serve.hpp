#pragma once

#include <string_view>

namespace brivo::host::web {

inline constexpr std::string_view kServeUsage = "brivo-rezevi-web serve [--port N]";

// `serve [--port N]`: the UI and its host over HTTP on 127.0.0.1. Prints the address with
// its access token as the first line of standard output, then serves until killed.
int run_serve(int argc, char** argv);

}  // namespace brivo::host::web
