#pragma once

#include <functional>

namespace brivo::host::gtk {

// The one road from any thread to the UI thread: `task` runs once, on the thread that
// runs the default GLib main context. Should the loop end first, the task is freed
// unrun (on the thread that drops the source), never leaked.
void post_to_ui(std::function<void()> task);

}  // namespace brivo::host::gtk
