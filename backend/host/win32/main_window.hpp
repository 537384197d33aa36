#pragma once

#include "host/win32/webview2.hpp"
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "host/core/host_core.hpp"
#include "host/core/page_lifecycle.hpp"
#include "host/win32/webview2_loader.hpp"
#include "settings/window_place.hpp"

namespace brivo::host::win32 {

// The one window and the web view in it, with the page's channel to the host core. UI
// thread only.
//
// Requests travel as web messages: the page's bridge (webview2_bridge.js) posts
// {"id":N,"request":TEXT} and the window posts back {"id":N,"answer":TEXT}, where TEXT is
// {"ok":VALUE} or {"err":VALUE}. A close request reaches the page as the message
// {"event":"close-requested"}. What happens to the page as it loads and ends is decided by
// the core's PageLifecycle.
class MainWindow {
public:
    // The window's place is kept in `settings_dir` between runs; empty keeps nothing.
    MainWindow(HostCore& core, HostPlatform& platform, std::string settings_dir = {});
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_; }
    // Why the application could not run, once the loop is over.
    const std::optional<std::string>& failure() const { return failure_; }

    Result<std::monostate, std::string> create();
    // Asks the runtime for the web view; the rest happens in its callbacks.
    Result<std::monostate, std::string> start(const Runtime& runtime, const std::wstring& user_data_folder);

    void set_title(std::string_view title);
    void notify_close_requested();
    // Deferred: the request may come from inside one of the web view's callbacks.
    void destroy();

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void fit_view();
    // Where the window opens: where it last closed, when a screen still shows that place.
    settings::WindowPlace opening_place(UINT dpi) const;
    void note_normal_frame();
    void keep_place();
    void apply(PageLifecycle::Decision decision);
    void on_environment(HRESULT result, wv2::ICoreWebView2Environment* environment);
    void on_controller(HRESULT result, wv2::ICoreWebView2Controller* controller);
    void open_link(const std::string& uri);
    void receive(wv2::ICoreWebView2WebMessageReceivedEventArgs& args);

    HostCore& core_;
    HostPlatform& platform_;
    PageLifecycle lifecycle_{"web view's process"};
    std::string settings_dir_;
    HWND window_ = nullptr;
    bool destroyed_ = false;
    bool placing_ = false;
    // The frame when neither maximised nor minimised, in screen pixels.
    settings::ScreenRect normal_frame_;
    std::optional<std::string> failure_;
    platform::ComRef<wv2::ICoreWebView2Environment> environment_;
    platform::ComRef<wv2::ICoreWebView2Controller> controller_;
    platform::ComRef<wv2::ICoreWebView2> view_;
};

}  // namespace brivo::host::win32
