#include "host/gtk/main_window.hpp"

#include <memory>
#include <string_view>
#include <thread>

#include "common/answer.hpp"
#include "host/core/app_config.hpp"
#include "host/gtk/native_dialogs.hpp"
#include "host/gtk/script_reply.hpp"
#include "host/gtk/ui_thread.hpp"

namespace brivo::host::gtk {

namespace {

// The last share of a reply may be dropped on a worker; the reply itself is only ever
// touched on the UI thread.
HostCore::Reply reply_through(WebKitScriptMessageReply* reply, JSCValue* message) {
    std::thread::id ui_thread = std::this_thread::get_id();
    std::shared_ptr<ScriptReply> owner(new ScriptReply(reply, message), [ui_thread](ScriptReply* pending) {
        if (std::this_thread::get_id() == ui_thread) {
            delete pending;
        } else {
            post_to_ui([pending] { delete pending; });
        }
    });
    return [owner](std::string envelope) { owner->send(envelope); };
}

GObjectPtr<GdkPixbuf> icon_pixbuf(const AppIcon& icon) {
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return {};
    // The pixels are static data, so the pixbuf can point at them.
    GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    return GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, HostCore& core, const WindowOptions& options,
                       std::function<void()> on_destroyed)
    : core_(core), on_destroyed_(std::move(on_destroyed)) {
    const std::string handler(kMessageHandlerName);
    content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), handler.c_str(), nullptr);
    script_message_ = SignalConnection(content_.get(), ("script-message-with-reply-received::" + handler).c_str(),
                                       G_CALLBACK(on_script_message), this);

    // GTK keeps toplevels alive itself; our reference keeps the pointer valid until we
    // drop it, even after the window has been destroyed.
    window_ = GObjectPtr<GtkWindow>::ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_window_set_role(window_.get(), std::string(kMainWindow.label).c_str());
    gtk_window_set_title(window_.get(), std::string(kMainWindow.title).c_str());
    place_.emplace(window_.get(), options.settings_dir);
    place_->restore();
    if (auto icon = icon_pixbuf(app_icon())) gtk_window_set_icon(window_.get(), icon.get());

    view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_.get(),
                     "is-controlled-by-automation", options.controlled_by_automation, nullptr)));
    decide_policy_ = SignalConnection(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    if (options.controlled_by_automation) {
        // WebDriver's "close window" arrives as the view's close signal.
        view_close_ = SignalConnection(view_.get(), "close", G_CALLBACK(on_view_close), this);
    }
    gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_.get()));

    delete_event_ = SignalConnection(window_.get(), "delete-event", G_CALLBACK(on_delete_event), this);
    destroy_ = SignalConnection(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
}

MainWindow::~MainWindow() {
    if (!destroyed_) place_->keep();
    place_.reset();
    // Handlers go first: nothing may call back into a half-destroyed window.
    script_message_.disconnect();
    decide_policy_.disconnect();
    view_close_.disconnect();
    delete_event_.disconnect();
    destroy_.disconnect();
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void MainWindow::load(const std::string& uri) {
    if (!destroyed_) webkit_web_view_load_uri(view_.get(), uri.c_str());
}

void MainWindow::set_title(std::string_view title) {
    if (!destroyed_) gtk_window_set_title(window_.get(), std::string(title).c_str());
}

void MainWindow::notify_close_requested() {
    if (destroyed_) return;
    webkit_web_view_evaluate_javascript(view_.get(), kCloseRequestedScript.data(),
                                        static_cast<gssize>(kCloseRequestedScript.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void MainWindow::destroy() {
    if (destroyed_) return;
    // Deferred: the request may have come from inside one of the view's own signals.
    post_to_ui([this] {
        if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
    });
}

void MainWindow::show_message_box(const MessageBox& box, std::function<void(std::string)> answer) {
    gtk::show_message_box(destroyed_ ? nullptr : window_.get(), box, std::move(answer));
}

gboolean MainWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    // The core decides: without a subscription GTK goes on to destroy the window.
    return static_cast<MainWindow*>(data)->core_.close_requested() ? FALSE : TRUE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    if (self->destroyed_) return;
    self->destroyed_ = true;
    self->place_->keep();
    if (self->on_destroyed_) self->on_destroyed_();
}

gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                       gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    HostCore::Reply answer = reply_through(reply, message);
    if (!jsc_value_is_string(message)) {
        answer(Answer::failure("A host request must be JSON text").envelope());
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(message));
    self->core_.handle_message(text.get(), std::move(answer));
    return TRUE;
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: WebKit's own handling
    }
    auto* self = static_cast<MainWindow*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri ? uri : "";
    // The page may only ever show the UI itself; web and mail addresses go to the
    // system's handler, everything else nowhere.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(std::string(kUiOrigin) + "/")) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (is_external_link(target)) self->open_link(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void MainWindow::on_view_close(WebKitWebView*, gpointer self) { static_cast<MainWindow*>(self)->destroy(); }

void MainWindow::open_link(const char* uri) {
    GError* error = nullptr;
    // Nothing in the product depends on the link opener, so a failure only loses the link.
    if (!gtk_show_uri_on_window(window_.get(), uri, GDK_CURRENT_TIME, &error)) g_clear_error(&error);
}

}  // namespace brivo::host::gtk
