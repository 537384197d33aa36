#include "host/win32/app.hpp"

// The desktop application takes no arguments and reads no environment of its own.
int main() { return brivo::host::win32::run_app(); }
