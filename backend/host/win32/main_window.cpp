#include "host/win32/main_window.hpp"

#include <shellapi.h>

#include <cstdint>

#include "commands/call_json.hpp"
#include "host/core/app_config.hpp"
#include "host/win32/com.hpp"
#include "host/win32/web_origin.hpp"
#include "host/win32/web_resources.hpp"
#include "platform/windows.hpp"

namespace brivo::host::win32 {

namespace {

using namespace wv2;
using platform::to_utf16;

constexpr UINT kDestroyWindow = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"BrivoRezeviMainWindow";
constexpr int kIconResource = 1;

constexpr std::wstring_view kCloseRequestedMessage = L"{\"event\":\"close-requested\"}";

std::wstring entry_uri() { return to_utf16(std::string(kWebOrigin) + "/" + std::string(kEntryDocument)); }

}  // namespace

MainWindow::MainWindow(HostCore& core, HostPlatform& platform) : core_(core), platform_(platform) {}

MainWindow::~MainWindow() {
    if (window_ && !destroyed_) DestroyWindow(window_);
}

Result<std::monostate, std::string> MainWindow::create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_SHARED));
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return Failure{"the main window could not be registered: " + hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
    }
    const std::wstring title = to_utf16(kMainWindow.title);
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!window_) {
        return Failure{"the main window could not be created: " + hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
    }
    // The inner size is in scale-independent units: 96 per inch, scaled to the window's
    // monitor.
    UINT dpi = GetDpiForWindow(window_);
    if (dpi == 0) dpi = 96;
    RECT frame{0, 0, MulDiv(kMainWindow.width, static_cast<int>(dpi), 96),
               MulDiv(kMainWindow.height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWDEFAULT);
    UpdateWindow(window_);
    return std::monostate{};
}

Result<std::monostate, std::string> MainWindow::start(const Runtime& runtime, const std::wstring& user_data_folder) {
    auto handler = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                           HRESULT(HRESULT, ICoreWebView2Environment*)>::make(
        kIidEnvironmentCompletedHandler, [this](HRESULT result, ICoreWebView2Environment* environment) {
            on_environment(result, environment);
            return S_OK;
        });
    return create_environment(runtime, user_data_folder, handler.get());
}

void MainWindow::set_title(std::string_view title) {
    if (!destroyed_) SetWindowTextW(window_, to_utf16(title).c_str());
}

void MainWindow::notify_close_requested() {
    if (view_) view_->PostWebMessageAsJson(std::wstring(kCloseRequestedMessage).c_str());
}

void MainWindow::destroy() {
    if (!destroyed_) PostMessageW(window_, kDestroyWindow, 0, 0);
}

LRESULT CALLBACK MainWindow::proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) return self->handle(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE:
            // The close button, Alt+F4, the task bar's Close: the core decides.
            if (core_.close_requested()) DestroyWindow(window);
            return 0;
        case kDestroyWindow:
            if (!destroyed_) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            destroyed_ = true;
            if (controller_) controller_->Close();
            view_.reset();
            controller_.reset();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            fit_view();
            return 0;
        case WM_MOVE:
            if (controller_) controller_->NotifyParentWindowPositionChanged();
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void MainWindow::fit_view() {
    if (!controller_) return;
    RECT bounds;
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
}

void MainWindow::apply(PageLifecycle::Decision decision) {
    switch (decision.step) {
        case PageLifecycle::Step::carry_on:
            break;
        case PageLifecycle::Step::stop:
            failure_ = std::move(decision.cause);
            destroy();
            break;
        case PageLifecycle::Step::report:
            core_.page_lost();
            platform_.show_message_box(*decision.box, [this](const std::string&) { apply(lifecycle_.answered()); });
            break;
        case PageLifecycle::Step::reload:
            if (view_) view_->Navigate(entry_uri().c_str());
            break;
        case PageLifecycle::Step::close:
            destroy();
            break;
    }
}

void MainWindow::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    if (destroyed_) return;
    if (FAILED(result) || !environment) {
        apply(lifecycle_.load_failed("the WebView2 runtime could not make its environment: " +
                                     hresult_text(FAILED(result) ? result : E_POINTER)));
        return;
    }
    environment_ = platform::ComRef<ICoreWebView2Environment>(environment);
    auto handler = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                           HRESULT(HRESULT, ICoreWebView2Controller*)>::make(
        kIidControllerCompletedHandler, [this](HRESULT result, ICoreWebView2Controller* controller) {
            on_controller(result, controller);
            return S_OK;
        });
    HRESULT asked = environment->CreateCoreWebView2Controller(window_, handler.get());
    if (FAILED(asked)) apply(lifecycle_.load_failed("the WebView2 runtime could not make a web view: " + hresult_text(asked)));
}

void MainWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (destroyed_) {
        if (controller) controller->Close();
        return;
    }
    platform::ComRef<ICoreWebView2> view;
    if (SUCCEEDED(result) && controller) result = controller->get_CoreWebView2(view.put());
    if (FAILED(result) || !view) {
        apply(lifecycle_.load_failed("the WebView2 runtime could not make a web view: " +
                                     hresult_text(FAILED(result) ? result : E_POINTER)));
        return;
    }
    controller_ = platform::ComRef<ICoreWebView2Controller>(controller);
    view_ = std::move(view);
    controller_->put_IsVisible(TRUE);
    fit_view();

    EventRegistrationToken token;
    view_->add_WebResourceRequested(
        Handler<ICoreWebView2WebResourceRequestedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*)>::make(
            kIidWebResourceRequestedHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                if (environment_ && args) serve_web_resource(core_, *environment_.get(), *args);
                return S_OK;
            })
            .get(),
        &token);
    view_->AddWebResourceRequestedFilter(std::wstring(kWebOriginFilter).c_str(), kWebResourceContextAll);
    view_->add_WebMessageReceived(
        Handler<ICoreWebView2WebMessageReceivedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)>::make(
            kIidWebMessageReceivedHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                if (args) receive(*args);
                return S_OK;
            })
            .get(),
        &token);
    view_->add_NavigationStarting(
        Handler<ICoreWebView2NavigationStartingEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)>::make(
            kIidNavigationStartingHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                LPWSTR raw = nullptr;
                std::string uri = SUCCEEDED(args->get_Uri(&raw)) ? take_text(raw) : std::string();
                // The window only ever shows the UI itself.
                if (!is_our_page(uri)) {
                    args->put_Cancel(TRUE);
                    open_link(uri);
                }
                return S_OK;
            })
            .get(),
        &token);
    view_->add_NewWindowRequested(
        Handler<ICoreWebView2NewWindowRequestedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*)>::make(
            kIidNewWindowRequestedHandler,
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                LPWSTR raw = nullptr;
                std::string uri = SUCCEEDED(args->get_Uri(&raw)) ? take_text(raw) : std::string();
                args->put_Handled(TRUE);  // no second window, ever
                open_link(uri);
                return S_OK;
            })
            .get(),
        &token);
    view_->add_NavigationCompleted(
        Handler<ICoreWebView2NavigationCompletedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*)>::make(
            kIidNavigationCompletedHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
                BOOL success = FALSE;
                args->get_IsSuccess(&success);
                if (success) {
                    apply(lifecycle_.loaded(PageLifecycle::Clock::now()));
                } else {
                    int status = 0;
                    args->get_WebErrorStatus(&status);
                    apply(lifecycle_.load_failed("the user interface did not load (web error status " +
                                                 std::to_string(status) + ")"));
                }
                return S_OK;
            })
            .get(),
        &token);
    view_->add_ProcessFailed(
        Handler<ICoreWebView2ProcessFailedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*)>::make(
            kIidProcessFailedHandler,
            [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                ProcessFailedKind kind = kRenderProcessExited;
                args->get_ProcessFailedKind(&kind);
                // Without the browser process there is no web view left to start a page in.
                apply(kind == kBrowserProcessExited ? lifecycle_.browser_ended()
                                                    : lifecycle_.page_ended(PageLifecycle::Clock::now()));
                return S_OK;
            })
            .get(),
        &token);

    const std::wstring bridge = to_utf16(kBridgeScript);
    view_->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), nullptr);
    HRESULT navigated = view_->Navigate(entry_uri().c_str());
    if (FAILED(navigated)) apply(lifecycle_.load_failed("the user interface could not be loaded: " + hresult_text(navigated)));
}

void MainWindow::open_link(const std::string& uri) {
    if (!is_external_link(uri)) return;
    ShellExecuteW(window_, L"open", to_utf16(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::receive(ICoreWebView2WebMessageReceivedEventArgs& args) {
    LPWSTR raw = nullptr;
    // Only the UI's own document speaks to the host.
    if (FAILED(args.get_Source(&raw)) || !is_our_page(take_text(raw))) return;
    raw = nullptr;
    if (FAILED(args.get_WebMessageAsJson(&raw))) return;
    std::optional<Json> message = commands::parse_call_json(take_text(raw));
    if (!message || !message->is_object()) return;
    auto id = message->find("id");
    auto request = message->find("request");
    if (id == message->end() || !id->is_number_integer() || request == message->end() || !request->is_string()) {
        return;
    }
    const std::int64_t call = id->get<std::int64_t>();
    core_.handle_message(request->get<std::string>(), [this, call](std::string envelope) {
        Json answer = Json::object();
        answer["id"] = call;
        answer["answer"] = std::move(envelope);
        if (view_) view_->PostWebMessageAsJson(to_utf16(answer.dump()).c_str());
    });
}

}  // namespace brivo::host::win32
