#pragma once

namespace brivo::host::web {

// `invoke COMMAND 'ARGS-JSON' [--bytes] [--pick PATH | --pick-cancel]...`: one call through
// the real dispatcher, printed as one line. Returns the process exit status.
int run_invoke(int argc, char** argv);

}  // namespace brivo::host::web
