#pragma once

#include <gtk/gtk.h>

#include <string>

#include "host/gtk/glib_ptr.hpp"
#include "settings/window_place.hpp"

namespace brivo::host::gtk {

// Opens the window where it last closed, and keeps where it stands for the next start. UI
// thread only; the window must outlive this object.
class WindowPlaceKeeper {
public:
    // With an empty `settings_dir` the window opens at its default and nothing is kept.
    WindowPlaceKeeper(GtkWindow* window, std::string settings_dir);
    ~WindowPlaceKeeper();
    WindowPlaceKeeper(const WindowPlaceKeeper&) = delete;
    WindowPlaceKeeper& operator=(const WindowPlaceKeeper&) = delete;

    // Before the window is first shown: the remembered place where a screen still shows it,
    // else the default size, centred on the main screen.
    void restore();
    // Writes the place last seen. By the time the window's destroy signal runs it is already
    // hidden, so this reports what the window's events told while it stood.
    void keep();

private:
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    GtkWindow* window_;
    std::string settings_dir_;
    settings::WindowPlace place_;
    bool fullscreen_ = false;
    SignalConnection configure_;
    SignalConnection state_;
};

}  // namespace brivo::host::gtk
