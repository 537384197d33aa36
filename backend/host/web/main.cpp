/*
 * Chooses the invoke or serve mode by the first argument and hands that mode the arguments after
 * it. With no mode or an unknown one, it prints both usage lines and exits with status 2.
 */
#include <iostream>
#include <string>

#include "host/web/invoke.hpp"
#include "host/web/serve.hpp"

namespace {

int usage() {
    std::cerr << "usage: " << brivo::host::web::kInvokeUsage << "\n       " << brivo::host::web::kServeUsage << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string mode = argv[1];
    if (mode == "invoke") return brivo::host::web::run_invoke(argc - 2, argv + 2);
    if (mode == "serve") return brivo::host::web::run_serve(argc - 2, argv + 2);
    std::cerr << "brivo-rezevi-web: unknown mode " << mode << "\n";
    return usage();
}
