#pragma once

#include <string_view>

namespace brivo::host::web {

inline constexpr std::string_view kInvokeUsage =
    "brivo-rezevi-web invoke COMMAND 'ARGS-JSON' [--bytes] [--pick PATH | --pick-cancel]...";

// `invoke COMMAND 'ARGS-JSON' [--bytes] [--pick PATH | --pick-cancel]...`: one call through
// the real dispatcher, printed as one line. Returns the process exit status.
int run_invoke(int argc, char** argv);

}  // namespace brivo::host::web
