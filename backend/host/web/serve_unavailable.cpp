/*
 * Answers the serve command in builds without it: an error message and status 2.
 */
#include <iostream>

#include "host/web/serve.hpp"

namespace brivo::host::web {

int run_serve(int, char**) {
    std::cerr << "brivo-rezevi-web: serve is not part of this build\n";
    return 2;
}

}  // namespace brivo::host::web
