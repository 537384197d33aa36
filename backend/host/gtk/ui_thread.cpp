#include "host/gtk/ui_thread.hpp"

#include <glib.h>

namespace brivo::host::gtk {

namespace {

gboolean run_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_ui(std::function<void()> task) {
    // g_idle_add_full targets the default main context and is safe from any thread; the
    // destroy notify owns the task, whether it ran or not.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), free_task);
}

}  // namespace brivo::host::gtk
