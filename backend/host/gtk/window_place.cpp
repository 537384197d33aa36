/*
 * Sets the window's first frame from the remembered place, or a default centred on the main
 * screen, then tracks it while the window stands. Configure events copy position and size into the
 * kept place only while the window is neither maximised nor full screen; window-state events
 * update those two flags. `keep` writes whatever was last recorded, so `restore` must run before
 * the window is shown and before any event can overwrite the place.
 */
#include "host/gtk/window_place.hpp"

#include <utility>
#include <vector>

#include "host/core/app_config.hpp"

namespace brivo::host::gtk {

namespace {

using settings::ScreenRect;

// One work-area rectangle per monitor, in the display's order, against which a remembered frame is
// checked for still being on screen.
std::vector<ScreenRect> work_areas(GdkDisplay* display) {
    std::vector<ScreenRect> areas;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

// Falls back from the primary monitor to the first one, and with no monitor at all to a rectangle
// at the origin of the main window's default size.
ScreenRect main_work_area(GdkDisplay* display) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {0, 0, kMainWindow.width, kMainWindow.height};
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

}  // namespace

WindowPlaceKeeper::WindowPlaceKeeper(GtkWindow* window, std::string settings_dir)
    : window_(window), settings_dir_(std::move(settings_dir)) {
    configure_ = SignalConnection(window_, "configure-event", G_CALLBACK(on_configure), this);
    state_ = SignalConnection(window_, "window-state-event", G_CALLBACK(on_state), this);
}

WindowPlaceKeeper::~WindowPlaceKeeper() {
    configure_.disconnect();
    state_.disconnect();
}

void WindowPlaceKeeper::restore() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    std::optional<settings::WindowPlace> remembered = settings::read_window_place(settings_dir_);
    std::optional<ScreenRect> frame;
    // With nothing remembered, or no frame `restorable_frame` accepts, the default frame is used
    // and the window starts unmaximised.
    if (remembered) frame = settings::restorable_frame(remembered->frame, work_areas(display));
    if (frame) {
        place_ = {*frame, remembered->maximized};
    } else {
        place_ = {settings::default_frame(main_work_area(display), kMainWindow.width, kMainWindow.height), false};
    }
    gtk_window_set_default_size(window_, place_.frame.width, place_.frame.height);
    gtk_window_move(window_, place_.frame.x, place_.frame.y);
    if (place_.maximized) gtk_window_maximize(window_);
}

void WindowPlaceKeeper::keep() {
    if (settings_dir_.empty()) return;
    // Failing to remember the place costs the author nothing but the place.
    (void)settings::write_window_place(settings_dir_, place_);
}

// Returns FALSE so the window's own handling of the event still runs.
gboolean WindowPlaceKeeper::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<WindowPlaceKeeper*>(data);
    // A maximised or full-screen window's size is the screen's: the frame to go back to is
    // the one it had before.
    if (!self->place_.maximized && !self->fullscreen_) {
        ScreenRect& frame = self->place_.frame;
        gtk_window_get_position(self->window_, &frame.x, &frame.y);
        gtk_window_get_size(self->window_, &frame.width, &frame.height);
    }
    return FALSE;
}

gboolean WindowPlaceKeeper::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<WindowPlaceKeeper*>(data);
    // Both flags are overwritten from the new state, so leaving maximised or full screen lets
    // later configure events record the frame again.
    self->place_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    self->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

}  // namespace brivo::host::gtk
