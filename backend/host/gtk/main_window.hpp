#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "commands/dispatcher.hpp"
#include "host/gtk/core_standin.hpp"
#include "host/gtk/glib_ptr.hpp"

namespace brivo::host::gtk {

struct WindowOptions {
    standin::WindowConfig config;
    // The automation build lets WebDriver drive this view.
    bool controlled_by_automation = false;
};

// The one window: a GtkWindow holding the web view that runs the page, the page's
// channel to the dispatcher, and the host operations the page may ask for. UI thread only.
class MainWindow : public standin::HostOperations {
public:
    // `on_destroyed` runs once, when the window is gone.
    MainWindow(WebKitWebContext* context, const WindowOptions& options, commands::Dispatcher& dispatcher,
               std::function<void()> on_destroyed);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return window_.get(); }
    WebKitWebView* view() const { return view_.get(); }
    void load(const char* uri);

    void set_title(const std::string& title) override;
    void request_close() override;
    void set_close_subscribed(bool subscribed) override;
    void destroy() override;
    void message_box(const standin::MessageBox& box, commands::Reply reply) override;

private:
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);

    // A close request from any source: the close button, the window manager, the page.
    // Returns whether the window stays open.
    bool hold_for_close_request();
    void open_link(const char* uri);

    commands::Dispatcher& dispatcher_;
    std::function<void()> on_destroyed_;
    bool close_subscribed_ = false;
    bool destroying_ = false;

    GObjectPtr<WebKitUserContentManager> content_;
    GObjectPtr<GtkWindow> window_;
    GObjectPtr<WebKitWebView> view_;
    SignalConnection script_message_;
    SignalConnection decide_policy_;
    SignalConnection view_close_;
    SignalConnection delete_event_;
    SignalConnection destroy_;
};

}  // namespace brivo::host::gtk
