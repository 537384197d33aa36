#include "host/gtk/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_config.hpp"
#include "host/core/app_config.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/core/host_core.hpp"
#include "host/core/host_texts.hpp"
#include "host/core/page_lifecycle.hpp"
#include "host/gtk/glib_ptr.hpp"
#include "host/gtk/main_window.hpp"
#include "host/gtk/native_dialogs.hpp"
#include "host/gtk/schemes.hpp"
#include "host/gtk/ui_thread.hpp"
#include "settings/settings.hpp"

namespace brivo::host::gtk {

namespace {

int fatal(const std::string& cause) {
    std::fprintf(stderr, "%s\n", fatal_text(cause).c_str());
    return 1;
}

// Hands what the web view reports about its page to the core's lifecycle and carries out
// what it decides.
struct PageWatch {
    MainWindow* window = nullptr;
    HostCore* core = nullptr;
    PageLifecycle lifecycle{"web content process"};
    std::optional<std::string> failure;

    void apply(PageLifecycle::Decision decision) {
        switch (decision.step) {
            case PageLifecycle::Step::carry_on:
                break;
            case PageLifecycle::Step::stop:
                failure = std::move(decision.cause);
                window->destroy();
                break;
            case PageLifecycle::Step::report:
                core->page_lost();
                window->show_message_box(*decision.box, [this](const std::string&) { apply(lifecycle.answered()); });
                break;
            case PageLifecycle::Step::reload:
                window->load(entry_uri());
                break;
            case PageLifecycle::Step::close:
                window->destroy();
                break;
        }
    }
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        auto* watch = static_cast<PageWatch*>(self);
        if (event == WEBKIT_LOAD_FINISHED) watch->apply(watch->lifecycle.loaded(PageLifecycle::Clock::now()));
    }
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
        if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            auto* watch = static_cast<PageWatch*>(self);
            watch->apply(watch->lifecycle.load_failed(std::string("the user interface did not load from ") + uri +
                                                      ": " + error->message));
        }
        return FALSE;
    }
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        auto* watch = static_cast<PageWatch*>(self);
        if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            watch->apply(watch->lifecycle.page_ended(PageLifecycle::Clock::now()));
        }
    }
};

// The native side the host core asks for: our window and dialogs, our road to the UI thread.
class DesktopPlatform : public HostPlatform {
public:
    void attach(MainWindow* window) { window_ = window; }
    NativeDialogs& native_dialogs() { return dialogs_; }

    void post_to_ui(std::function<void()> task) override { gtk::post_to_ui(std::move(task)); }
    commands::DialogService& dialogs() override { return dialogs_; }
    void set_title(std::string_view title) override {
        if (window_) window_->set_title(title);
    }
    void notify_close_requested() override {
        if (window_) window_->notify_close_requested();
    }
    void destroy_window() override {
        if (window_) window_->destroy();
    }
    void show_message_box(const MessageBox& box, std::function<void(std::string)> answer) override {
        if (window_) {
            window_->show_message_box(box, std::move(answer));
        } else {
            gtk::show_message_box(nullptr, box, std::move(answer));
        }
    }

private:
    NativeDialogs dialogs_;
    MainWindow* window_ = nullptr;
};

struct Automation {
    MainWindow* window = nullptr;
    SignalConnection create_web_view;

    // WebDriver asks for a browsing context; ours is the one window the app already has.
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
        return static_cast<Automation*>(self)->window->view();
    }
    static void on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
        UniqueHandle<WebKitApplicationInfo*, FreeWith<webkit_application_info_unref>> info(
            webkit_application_info_new());
        webkit_application_info_set_name(info.get(), std::string(app::kProductName).c_str());
        webkit_application_info_set_version(info.get(), app::kVersionMajor, app::kVersionMinor, app::kVersionPatch);
        webkit_automation_session_set_application_info(session, info.get());
        static_cast<Automation*>(self)->create_web_view =
            SignalConnection(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
    }
};

}  // namespace

int run_app(const AppOptions& options) {
    // WebKit's DMA-BUF renderer leaves the window showing a stale frame where it cannot
    // share buffers with the display (no DRM render node, as in a virtual machine or under
    // Xvfb, and several GPU drivers): the page goes on changing while the window does not.
    // The older shared-memory path draws everywhere. It draws without compositing: the web
    // process paints each frame on the CPU itself. Under Xvfb that is also the fast path:
    // composited drawing through Mesa's software GL took some 20 s to open 500 items, against
    // half a second (desktop_bench). Someone who sets the variable keeps their choice.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/FALSE);
    g_set_prgname(std::string(app::kIdentifier).c_str());
    g_set_application_name(std::string(app::kProductName).c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        return fatal(g_getenv("DISPLAY") || g_getenv("WAYLAND_DISPLAY") ? "the display cannot be opened"
                                                                         : "there is no display (DISPLAY is not set)");
    }
    if (!find_ui_file(kEntryDocument)) return fatal(std::string(kNoEntryDocument));

    // Start-up in the documented order: the dialog service and the link opener (the
    // window's navigation policy) belong to the platform; the core installs the
    // dispatcher; the window is built last and loads the UI.
    DesktopPlatform desktop;
    HostCore core(desktop, settings::user_settings_dir());
    core.set_start_play_root(options.start_play_root);

    // The page keeps nothing between runs: no cookies, no storage, no disk cache. It is
    // served from memory, so the smallest cache model fits.
    auto context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_schemes(context.get(), core);

    Automation automation;
    SignalConnection automation_started;
    if (options.allow_automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        automation_started =
            SignalConnection(context.get(), "automation-started", G_CALLBACK(Automation::on_started), &automation);
    }

    PageWatch start;
    {
        MainWindow window(context.get(), core, WindowOptions{options.allow_automation, settings::user_settings_dir()},
                          [] { gtk_main_quit(); });
        desktop.attach(&window);
        // Choosers are dialogs of the window: above it, modal, and placed over it.
        desktop.native_dialogs().set_owner(window.window());
        automation.window = &window;
        start.window = &window;
        start.core = &core;
        SignalConnection load_changed(window.view(), "load-changed", G_CALLBACK(PageWatch::on_load_changed), &start);
        SignalConnection load_failed(window.view(), "load-failed", G_CALLBACK(PageWatch::on_load_failed), &start);
        SignalConnection terminated(window.view(), "web-process-terminated",
                                    G_CALLBACK(PageWatch::on_web_process_terminated), &start);
        if (options.before_load) options.before_load(window);
        window.load(entry_uri());
        gtk_main();
        // Before the core's workers are joined: no picker may wait for a window that is gone.
        desktop.native_dialogs().cancel_all();
        desktop.native_dialogs().set_owner(nullptr);
        desktop.attach(nullptr);
        automation.create_web_view.disconnect();
    }
    automation_started.disconnect();
    if (start.failure) return fatal(*start.failure);
    return 0;
}

}  // namespace brivo::host::gtk
