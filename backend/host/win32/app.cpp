#include "host/win32/app.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_config.hpp"
#include "host/core/app_config.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/core/host_core.hpp"
#include "host/core/host_texts.hpp"
#include "host/win32/main_window.hpp"
#include "host/win32/native_dialogs.hpp"
#include "host/win32/ui_thread.hpp"
#include "host/win32/webview2_loader.hpp"
#include "platform/windows.hpp"
#include "settings/settings.hpp"

namespace brivo::host::win32 {

namespace {

using platform::to_utf16;

int fatal(const std::string& cause) {
    const std::string text = fatal_text(cause);
    const std::string line = text + "\n";
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    bool told = error && error != INVALID_HANDLE_VALUE &&
                WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    // Started from Explorer, a windowed program has no standard error: the author would
    // see nothing at all.
    if (!told) {
        MessageBoxW(nullptr, to_utf16(text).c_str(), to_utf16(app::kProductName).c_str(), MB_OK | MB_ICONERROR);
    }
    return 1;
}

// The native side the host core asks for: our window and dialogs, our road to the UI thread.
class DesktopPlatform : public HostPlatform {
public:
    explicit DesktopPlatform(std::shared_ptr<UiTasks> tasks) : tasks_(std::move(tasks)) {}
    void attach(MainWindow* window) { window_ = window; }
    NativeDialogs& native_dialogs() { return dialogs_; }

    void post_to_ui(std::function<void()> task) override { tasks_->post(std::move(task)); }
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
        auto shared = std::make_shared<std::function<void(std::string)>>(std::move(answer));
        // The box's thread may outlast this object; the queue it posts to outlasts both.
        dialogs_.show_message_box(box, [tasks = tasks_, shared](std::string pressed) {
            tasks->post([shared, pressed = std::move(pressed)] { (*shared)(pressed); });
        });
    }

private:
    std::shared_ptr<UiTasks> tasks_;
    NativeDialogs dialogs_;
    MainWindow* window_ = nullptr;
};

std::wstring user_data_folder() {
    std::string settings = settings::user_settings_dir();
    if (settings.empty()) return {};
    return to_utf16(settings + "\\WebView2");
}

}  // namespace

int run_app() {
    // The web view wants a single-threaded apartment on its window's thread.
    platform::ComApartment com;
    if (!find_ui_file(kEntryDocument)) return fatal(std::string(kNoEntryDocument));
    Result<Runtime, std::string> runtime = find_runtime();
    if (!runtime) return fatal(runtime.error());

    auto tasks = std::make_shared<UiTasks>();
    if (!tasks->open()) return fatal("the main thread's message window could not be created");

    // Start-up in the documented order: the dialog service and the link opener belong to
    // the platform and the window; the core installs the dispatcher; the window is built
    // last and loads the UI.
    DesktopPlatform desktop(tasks);
    std::optional<std::string> failure;
    {
        HostCore core(desktop, settings::user_settings_dir());
        MainWindow window(core, desktop, settings::user_settings_dir());
        auto created = window.create();
        if (!created) {
            failure = created.error();
        } else {
            desktop.attach(&window);
            desktop.native_dialogs().set_owner(window.handle());
            auto started = window.start(*runtime, user_data_folder());
            if (!started) {
                failure = started.error();
                window.destroy();
            }
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (!failure) failure = window.failure();
        }
        // Before the core's workers are joined: no picker may wait for a window that is gone,
        // and nothing they post may run.
        desktop.native_dialogs().cancel_all();
        desktop.native_dialogs().set_owner(nullptr);
        desktop.attach(nullptr);
        tasks->close();
    }
    if (failure) return fatal(*failure);
    return 0;
}

}  // namespace brivo::host::win32
