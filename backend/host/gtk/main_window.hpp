#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/host_core.hpp"
#include "host/gtk/glib_ptr.hpp"
#include "host/gtk/window_place.hpp"

namespace brivo::host::gtk {

struct WindowOptions {
    // The automation build lets WebDriver drive this view.
    bool controlled_by_automation = false;
    // Where the window's place is kept between runs; empty keeps nothing.
    std::string settings_dir;
};

// The one window: a GtkWindow holding the web view that runs the page, and the page's
// channel to the host core. UI thread only.
//
// Requests travel over a script message handler named kMessageHandlerName (app_config.hpp):
// the page posts the request text and the handler replies with the answer text,
// {"ok":VALUE} or {"err":VALUE}. A close request reaches the page as kCloseRequestedScript.
class MainWindow {
public:
    // `on_destroyed` runs once, when the window is gone.
    MainWindow(WebKitWebContext* context, HostCore& core, const WindowOptions& options,
               std::function<void()> on_destroyed);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return window_.get(); }
    WebKitWebView* view() const { return view_.get(); }
    void load(const std::string& uri);

    void set_title(std::string_view title);
    void notify_close_requested();
    // The window goes (without a close request) as soon as the current signal is over.
    void destroy();
    void show_message_box(const MessageBox& box, std::function<void(std::string)> answer);

private:
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    void open_link(const char* uri);

    HostCore& core_;
    std::function<void()> on_destroyed_;
    bool destroyed_ = false;

    GObjectPtr<WebKitUserContentManager> content_;
    GObjectPtr<GtkWindow> window_;
    GObjectPtr<WebKitWebView> view_;
    std::optional<WindowPlaceKeeper> place_;
    SignalConnection script_message_;
    SignalConnection decide_policy_;
    SignalConnection view_close_;
    SignalConnection delete_event_;
    SignalConnection destroy_;
};

}  // namespace brivo::host::gtk
