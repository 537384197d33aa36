#include "host/gtk/app.hpp"

// The desktop application takes no arguments and reads no environment of its own.
int main() { return brivo::host::gtk::run_app({}); }
