#include "host/win32/app.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call_json.hpp"
#include "common/answer.hpp"
#include "common/app_config.hpp"
#include "host/core/app_config.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/core/host_core.hpp"
#include "host/win32/com.hpp"
#include "host/win32/native_dialogs.hpp"
#include "host/win32/slice_stream.hpp"
#include "host/win32/web_origin.hpp"
#include "host/win32/webview2.hpp"
#include "host/win32/webview2_loader.hpp"
#include "platform/windows.hpp"
#include "settings/settings.hpp"

namespace brivo::host::win32 {

namespace {

using namespace wv2;
using platform::to_utf16;
using platform::to_utf8;

constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kDestroyWindow = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"BrivoRezeviMainWindow";
constexpr wchar_t kTaskClass[] = L"BrivoRezeviTasks";
constexpr int kIconResource = 1;

constexpr std::wstring_view kCloseRequestedMessage = L"{\"event\":\"close-requested\"}";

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

std::string take_text(LPWSTR raw) {
    platform::CoTaskText owned(raw);
    return owned.get() ? to_utf8(owned.get()) : std::string();
}

bool is_our_page(std::string_view uri) {
    return uri.size() > kWebOrigin.size() && uri.starts_with(kWebOrigin) && uri[kWebOrigin.size()] == '/';
}

std::wstring entry_uri() { return to_utf16(std::string(kWebOrigin) + "/" + std::string(kEntryDocument)); }

const wchar_t* reason_phrase(int status) {
    switch (status) {
        case 200:
            return L"OK";
        case 206:
            return L"Partial Content";
        case 403:
            return L"Forbidden";
        case 404:
            return L"Not Found";
        case 405:
            return L"Method Not Allowed";
        case 416:
            return L"Range Not Satisfiable";
        default:
            return L"Internal Server Error";
    }
}

// The road to the UI thread: a message-only window whose messages carry tasks. Tasks
// posted once it is closed are dropped where they were posted.
class UiTasks {
public:
    bool open() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kTaskClass;
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        return window_ != nullptr;
    }
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (!window_ || closed_) return;
        auto* owned = new std::function<void()>(std::move(task));
        if (!PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
    }
    // UI thread, once the loop is over.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        if (!window_) return;
        MSG message;
        while (PeekMessageW(&message, window_, kRunTask, kRunTask, PM_REMOVE)) {
            delete reinterpret_cast<std::function<void()>*>(message.lParam);
        }
        DestroyWindow(window_);
        window_ = nullptr;
    }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == kRunTask) {
            std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
            (*task)();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::mutex mutex_;
    HWND window_ = nullptr;
    bool closed_ = false;
};

class MainWindow;

// The native side the host core asks for.
class DesktopPlatform : public HostPlatform {
public:
    explicit DesktopPlatform(std::shared_ptr<UiTasks> tasks) : tasks_(std::move(tasks)) {}
    void attach(MainWindow* window) { window_ = window; }
    NativeDialogs& native_dialogs() { return dialogs_; }

    void post_to_ui(std::function<void()> task) override { tasks_->post(std::move(task)); }
    commands::DialogService& dialogs() override { return dialogs_; }
    void set_title(std::string_view title) override;
    void notify_close_requested() override;
    void destroy_window() override;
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

// The one window and the web view in it, with the page's channel to the host core. UI
// thread only.
class MainWindow {
public:
    MainWindow(HostCore& core, DesktopPlatform& platform) : core_(core), platform_(platform) {}
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() {
        if (window_ && !destroyed_) DestroyWindow(window_);
    }

    HWND handle() const { return window_; }
    const std::optional<std::string>& failure() const { return failure_; }

    Result<std::monostate, std::string> create() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.lpszClassName = kWindowClass;
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0,
                                                 LR_DEFAULTSIZE | LR_SHARED));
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
        // The inner size is in scale-independent units: 96 per inch, scaled to the
        // window's monitor.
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

    // Asks the runtime for the web view; the rest happens in its callbacks.
    Result<std::monostate, std::string> start(const Runtime& runtime, const std::wstring& user_data_folder) {
        auto handler = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                               HRESULT(HRESULT, ICoreWebView2Environment*)>::make(
            kIidEnvironmentCompletedHandler, [this](HRESULT result, ICoreWebView2Environment* environment) {
                on_environment(result, environment);
                return S_OK;
            });
        return create_environment(runtime, user_data_folder, handler.get());
    }

    void set_title(std::string_view title) {
        if (!destroyed_) SetWindowTextW(window_, to_utf16(title).c_str());
    }
    void notify_close_requested() {
        if (view_) view_->PostWebMessageAsJson(std::wstring(kCloseRequestedMessage).c_str());
    }
    // Deferred: the request may come from inside one of the web view's callbacks.
    void destroy() {
        if (!destroyed_) PostMessageW(window_, kDestroyWindow, 0, 0);
    }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) return self->handle(window, message, wparam, lparam);
        return DefWindowProcW(window, message, wparam, lparam);
    }

    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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

    void fit_view() {
        if (!controller_) return;
        RECT bounds;
        GetClientRect(window_, &bounds);
        controller_->put_Bounds(bounds);
    }

    // Until the page has loaded once, a failure means the application cannot run.
    void fail(std::string cause) {
        if (started_ || failure_) return;
        failure_ = std::move(cause);
        destroy();
    }

    void on_environment(HRESULT result, ICoreWebView2Environment* environment) {
        if (destroyed_) return;
        if (FAILED(result) || !environment) {
            fail("the WebView2 runtime could not make its environment: " + hresult_text(FAILED(result) ? result : E_POINTER));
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
        if (FAILED(asked)) fail("the WebView2 runtime could not make a web view: " + hresult_text(asked));
    }

    void on_controller(HRESULT result, ICoreWebView2Controller* controller) {
        if (destroyed_) {
            if (controller) controller->Close();
            return;
        }
        platform::ComRef<ICoreWebView2> view;
        if (SUCCEEDED(result) && controller) result = controller->get_CoreWebView2(view.put());
        if (FAILED(result) || !view) {
            fail("the WebView2 runtime could not make a web view: " + hresult_text(FAILED(result) ? result : E_POINTER));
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
                [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return serve(args); })
                .get(),
            &token);
        view_->AddWebResourceRequestedFilter(std::wstring(kWebOriginFilter).c_str(), kWebResourceContextAll);
        view_->add_WebMessageReceived(
            Handler<ICoreWebView2WebMessageReceivedEventHandler,
                    HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)>::make(
                kIidWebMessageReceivedHandler,
                [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return receive(args); })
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
                        started_ = true;
                    } else if (!started_) {
                        int status = 0;
                        args->get_WebErrorStatus(&status);
                        fail("the user interface did not load (web error status " + std::to_string(status) + ")");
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
                    process_failed(kind);
                    return S_OK;
                })
                .get(),
            &token);

        const std::wstring bridge = to_utf16(kBridgeScript);
        view_->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), nullptr);
        HRESULT navigated = view_->Navigate(entry_uri().c_str());
        if (FAILED(navigated)) fail("the user interface could not be loaded: " + hresult_text(navigated));
    }

    // A page process that ends after the start would leave the window blank: the author
    // is told what was lost and the UI starts again. Without the browser process there is
    // no web view left to start it in.
    void process_failed(ProcessFailedKind kind) {
        if (!started_) {
            fail("the web view's process ended while starting");
            return;
        }
        const bool browser_gone = kind == kBrowserProcessExited;
        core_.page_lost();
        MessageBox box;
        box.title = std::string(kPageEndedTitle);
        box.kind = MessageBox::Kind::error;
        box.text = std::string(kPageEndedText);
        if (browser_gone) box.text = "The editor stopped unexpectedly. Changes made since the last save are lost.";
        platform_.show_message_box(box, [this, browser_gone](const std::string&) {
            if (browser_gone) {
                destroy();
            } else if (view_) {
                view_->Navigate(entry_uri().c_str());
            }
        });
    }

    void open_link(const std::string& uri) {
        if (!is_external_link(uri)) return;
        ShellExecuteW(window_, L"open", to_utf16(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
        if (!environment_) return S_OK;
        platform::ComRef<ICoreWebView2WebResourceRequest> request;
        if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
        LPWSTR raw = nullptr;
        const std::string uri = SUCCEEDED(request->get_Uri(&raw)) ? take_text(raw) : std::string();
        raw = nullptr;
        std::string method = SUCCEEDED(request->get_Method(&raw)) ? take_text(raw) : std::string();
        if (method.empty()) method = "GET";
        if (!is_our_page(uri)) return S_OK;

        std::optional<std::string> range, if_range;
        platform::ComRef<ICoreWebView2HttpRequestHeaders> headers;
        if (SUCCEEDED(request->get_Headers(headers.put())) && headers) {
            range = header(headers.get(), L"Range");
            if_range = header(headers.get(), L"If-Range");
        }

        std::string_view path(uri);
        path.remove_prefix(kWebOrigin.size() + 1);
        path = path.substr(0, path.find_first_of("?#"));

        int status;
        std::vector<std::pair<std::string, std::string>> response_headers;
        platform::ComRef<IStream> body;
        if (path.starts_with(kMediaPrefix)) {
            // The path stays percent-encoded until the media service decodes it, so an
            // encoded separator or dot segment reaches the grant check as it was sent.
            path.remove_prefix(kMediaPrefix.size());
            MediaResponse media = core_.serve_media(MediaRequest{
                .method = method,
                .encoded_path = path,
                .range = range ? std::optional<std::string_view>(*range) : std::nullopt,
                .if_range = if_range ? std::optional<std::string_view>(*if_range) : std::nullopt,
            });
            status = media.status;
            response_headers = std::move(media.headers);
            body = media.file ? slice_stream(media.file, media.offset, media.length) : memory_stream(std::move(media.body));
        } else {
            const UiFile* file = find_ui_file(path);
            std::optional<std::string> content = file ? decompress(*file) : std::nullopt;
            if (content) {
                status = 200;
                response_headers = {{"Content-Type", std::string(file->content_type)},
                                    {"Content-Length", std::to_string(content->size())}};
                body = memory_stream(std::move(*content));
            } else {
                status = 404;
                response_headers = {{"Content-Type", "text/plain; charset=utf-8"}};
                body = memory_stream("Not found");
            }
        }
        std::string header_text;
        for (const auto& [name, value] : response_headers) header_text += name + ": " + value + "\r\n";
        platform::ComRef<ICoreWebView2WebResourceResponse> response;
        HRESULT made = environment_->CreateWebResourceResponse(body.get(), status, reason_phrase(status),
                                                               to_utf16(header_text).c_str(), response.put());
        if (SUCCEEDED(made) && response) args->put_Response(response.get());
        return S_OK;
    }

    static std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
        BOOL present = FALSE;
        if (FAILED(headers->Contains(name, &present)) || !present) return std::nullopt;
        LPWSTR raw = nullptr;
        if (FAILED(headers->GetHeader(name, &raw))) return std::nullopt;
        return take_text(raw);
    }

    HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR raw = nullptr;
        // Only the UI's own document speaks to the host.
        if (FAILED(args->get_Source(&raw)) || !is_our_page(take_text(raw))) return S_OK;
        raw = nullptr;
        if (FAILED(args->get_WebMessageAsJson(&raw))) return S_OK;
        std::optional<Json> message = commands::parse_call_json(take_text(raw));
        if (!message || !message->is_object()) return S_OK;
        auto id = message->find("id");
        auto request = message->find("request");
        if (id == message->end() || !id->is_number_integer() || request == message->end() || !request->is_string()) {
            return S_OK;
        }
        const std::int64_t call = id->get<std::int64_t>();
        core_.handle_message(request->get<std::string>(), [this, call](std::string envelope) {
            Json answer = Json::object();
            answer["id"] = call;
            answer["answer"] = std::move(envelope);
            if (view_) view_->PostWebMessageAsJson(to_utf16(answer.dump()).c_str());
        });
        return S_OK;
    }

    HostCore& core_;
    DesktopPlatform& platform_;
    HWND window_ = nullptr;
    bool destroyed_ = false;
    bool started_ = false;
    std::optional<std::string> failure_;
    platform::ComRef<ICoreWebView2Environment> environment_;
    platform::ComRef<ICoreWebView2Controller> controller_;
    platform::ComRef<ICoreWebView2> view_;
};

void DesktopPlatform::set_title(std::string_view title) {
    if (window_) window_->set_title(title);
}
void DesktopPlatform::notify_close_requested() {
    if (window_) window_->notify_close_requested();
}
void DesktopPlatform::destroy_window() {
    if (window_) window_->destroy();
}

std::wstring user_data_folder() {
    std::string settings = settings::user_settings_dir();
    if (settings.empty()) return {};
    return to_utf16(settings + "\\WebView2");
}

}  // namespace

int run_app() {
    // The web view wants a single-threaded apartment on its window's thread.
    platform::ComApartment com;
    if (!find_ui_file(kEntryDocument)) return fatal("the embedded user interface has no entry document");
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
        MainWindow window(core, desktop);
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
