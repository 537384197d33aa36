#include "host/gtk/app.hpp"
#include "host/gtk/command_line.hpp"

// The desktop application reads no environment of its own; its one argument is a play-root.
int main(int argc, char** argv) { return brivo::host::gtk::run_with_arguments(argc, argv, {}); }
