#pragma once

namespace brivo::host::win32 {

// Starts the desktop application and runs it until its window is gone. A failure to
// start is written to standard error (shown in a message box when there is none, as for
// a program started from Explorer) and gives a non-zero status.
int run_app();

}  // namespace brivo::host::win32
