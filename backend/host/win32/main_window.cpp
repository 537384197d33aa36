/*
 * Runs the one top-level window and the WebView2 view inside it. create registers the class,
 * places the hidden window where it last closed or at a default size, and shows it; start asks the
 * runtime for an environment, whose callback asks for a controller, whose callback wires the
 * view's events and navigates to the entry document. Page messages go through receive to the host
 * core, and each answer is posted back with the caller's id. Load and crash events feed the
 * PageLifecycle, whose decisions apply carries out, while WM_DESTROY saves the place, closes the
 * controller and ends the message loop.
 */
#include "host/win32/main_window.hpp"

#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <vector>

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

// A private message in the WM_APP range that destroy() posts, so the window is destroyed from the
// message loop rather than inside a web view callback.
constexpr UINT kDestroyWindow = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"BrivoRezeviMainWindow";
// Resource id of the executable's icon, used for both the large and the small class icons.
constexpr int kIconResource = 1;

// Posted as a JSON web message by notify_close_requested.
constexpr std::wstring_view kCloseRequestedMessage = L"{\"event\":\"close-requested\"}";

// The entry document's address under the host's own origin, joined with a slash; the same address
// is used for the first load and for reloads.
std::wstring entry_uri() { return to_utf16(std::string(kWebOrigin) + "/" + std::string(kEntryDocument)); }

// Turns edges into origin and size: RECT{100,50,900,650} becomes x=100, y=50, width=800,
// height=600.
settings::ScreenRect screen_rect(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// EnumDisplayMonitors callback: appends each monitor's work area, the screen less its task bars,
// to the vector passed through areas; a monitor whose info cannot be read is skipped, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<settings::ScreenRect>*>(areas)->push_back(screen_rect(info.rcWork));
    }
    return TRUE;
}

// Work areas of the monitors attached now, against which a remembered frame is checked for still
// being visible.
std::vector<settings::ScreenRect> work_areas() {
    std::vector<settings::ScreenRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, add_work_area, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

}  // namespace

MainWindow::MainWindow(HostCore& core, HostPlatform& platform, std::string settings_dir)
    : core_(core), platform_(platform), settings_dir_(std::move(settings_dir)) {}

// Destroys the window only when WM_DESTROY has not already run, so a window closed through the
// loop is not destroyed twice.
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
    // A second create in the same process finds the class already registered, which is not treated
    // as an error.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return Failure{"the main window could not be registered: " + hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
    }
    // Made hidden where the system puts new windows, and placed before it is first shown,
    // so that it never shows at one place and then jumps to another.
    const std::wstring title = to_utf16(kMainWindow.title);
    // this is passed as the creation parameter so that proc can bind the handle to this object at
    // WM_NCCREATE; without WS_VISIBLE the window starts hidden.
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!window_) {
        return Failure{"the main window could not be created: " + hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
    }
    // GetDpiForWindow gives 0 for an invalid handle; 96, the unscaled density, is taken then.
    UINT dpi = GetDpiForWindow(window_);
    if (dpi == 0) dpi = 96;
    const settings::WindowPlace place = opening_place(dpi);
    // The placement's normal frame is in workspace coordinates, which differ from the
    // screen's only by the primary work area's offset (a task bar on the left or at the top).
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // The current placement is read first so that its other fields stay as the system set them;
    // only the normal frame and the show command are replaced.
    GetWindowPlacement(window_, &placement);
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    // Example: a 40-pixel task bar on the left of the primary monitor gives dx=40 and dy=0, so a
    // remembered x of 140 becomes 100 in workspace coordinates.
    const int dx = primary.rcWork.left - primary.rcMonitor.left;
    const int dy = primary.rcWork.top - primary.rcMonitor.top;
    placement.rcNormalPosition = RECT{place.frame.x - dx, place.frame.y - dy, place.frame.x - dx + place.frame.width,
                                      place.frame.y - dy + place.frame.height};
    placement.showCmd = SW_HIDE;
    // The remembered frame is already in the pixels of the monitor it goes to: moving there
    // must not scale it again.
    placing_ = true;
    SetWindowPlacement(window_, &placement);
    placing_ = false;
    // Set here because the window is still hidden, and note_normal_frame records nothing until it
    // is visible.
    normal_frame_ = place.frame;
    // The first ShowWindow of a process may take the way its starter asked for instead
    // (minimised from a shortcut); a remembered maximised window is shown maximised.
    ShowWindow(window_, place.maximized ? SW_SHOWMAXIMIZED : SW_SHOWDEFAULT);
    // Paints at once instead of waiting for the first WM_PAINT from the loop.
    UpdateWindow(window_);
    return std::monostate{};
}

// Only the environment's creation is started here; a failure to start it is returned, while every
// later failure goes through the lifecycle. The handler captures this, and its callback returns
// early once the window is destroyed.
Result<std::monostate, std::string> MainWindow::start(const Runtime& runtime, const std::wstring& user_data_folder) {
    auto handler = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                           HRESULT(HRESULT, ICoreWebView2Environment*)>::make(
        kIidEnvironmentCompletedHandler, [this](HRESULT result, ICoreWebView2Environment* environment) {
            on_environment(result, environment);
            return S_OK;
        });
    return create_environment(runtime, user_data_folder, handler.get());
}

// Ignored after WM_DESTROY, when window_ no longer names a live window.
void MainWindow::set_title(std::string_view title) {
    if (!destroyed_) SetWindowTextW(window_, to_utf16(title).c_str());
}

// Before the controller's callback, or after WM_DESTROY resets view_, there is no page and the
// notice is dropped.
void MainWindow::notify_close_requested() {
    if (view_) view_->PostWebMessageAsJson(std::wstring(kCloseRequestedMessage).c_str());
}

// Several calls before destruction post several messages; the destroyed_ check in kDestroyWindow's
// case makes the extra ones do nothing.
void MainWindow::destroy() {
    if (!destroyed_) PostMessageW(window_, kDestroyWindow, 0, 0);
}

// Static window procedure: WM_NCCREATE carries the object pointer from CreateWindowExW, which is
// stored in the window's user data; messages that arrive before it, with nothing stored yet, go to
// DefWindowProcW.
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
            // keep_place runs first, while the window's placement can still be read;
            // PostQuitMessage then ends the thread's GetMessageW loop in run_app.
            keep_place();
            destroyed_ = true;
            // Closing the controller before dropping the references shuts the web view down while
            // its parent window still exists.
            if (controller_) controller_->Close();
            view_.reset();
            controller_.reset();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            // Sizing also happens on maximise and minimise; note_normal_frame skips those states,
            // so the remembered frame stays the restored one.
            note_normal_frame();
            fit_view();
            return 0;
        case WM_MOVE:
            note_normal_frame();
            if (controller_) controller_->NotifyParentWindowPositionChanged();
            return 0;
        case WM_DPICHANGED: {
            if (placing_) return 0;
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            // Otherwise the window takes the rectangle the system proposes for the new scale, as
            // when it is dragged onto a monitor of another density.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// A remembered place is used when restorable_frame accepts it against the current work areas;
// otherwise the window opens, not maximised, at a default frame in its monitor's work area no
// smaller than the minimum outer size.
settings::WindowPlace MainWindow::opening_place(UINT dpi) const {
    if (auto remembered = settings::read_window_place(settings_dir_)) {
        if (auto frame = settings::restorable_frame(remembered->frame, work_areas())) {
            return {*frame, remembered->maximized};
        }
    }
    // The inner size's minimum is in scale-independent units: 96 per inch, scaled to the
    // window's monitor, plus the frame around it.
    RECT least{0, 0, MulDiv(kMainWindow.width, static_cast<int>(dpi), 96),
               MulDiv(kMainWindow.height, static_cast<int>(dpi), 96)};
    // Grows the client rectangle by borders and caption at that dpi, so least's width and height
    // become the outer size.
    AdjustWindowRectExForDpi(&least, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The hidden window's own monitor, where the system put it, or the primary one if it has none.
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &info);
    return {settings::default_frame(screen_rect(info.rcWork), least.right - least.left, least.bottom - least.top),
            false};
}

// Records the screen frame only while the window is shown and restored, so normal_frame_ holds the
// size to come back to.
void MainWindow::note_normal_frame() {
    if (destroyed_ || !IsWindowVisible(window_) || IsZoomed(window_) || IsIconic(window_)) return;
    RECT frame;
    if (GetWindowRect(window_, &frame)) normal_frame_ = screen_rect(frame);
}

void MainWindow::keep_place() {
    if (settings_dir_.empty()) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // IsZoomed reports false for a minimised window, which the next step corrects from the
    // placement's flags.
    bool maximized = IsZoomed(window_);
    // Closed from the task bar while minimised: it comes back as it was before.
    if (GetWindowPlacement(window_, &placement) && placement.showCmd == SW_SHOWMINIMIZED) {
        maximized = (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
    }
    // Failing to remember the place costs the author nothing but the place.
    (void)settings::write_window_place(settings_dir_, {normal_frame_, maximized});
}

// Makes the web view fill the client area; called on each WM_SIZE and once the controller exists.
void MainWindow::fit_view() {
    if (!controller_) return;
    RECT bounds;
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
}

// Carries out a lifecycle decision. stop keeps the cause for failure() and closes; report tells
// the core the page is gone and shows a box whose answer is fed back to the lifecycle and applied
// in turn; reload navigates again to the entry document; close only closes.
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
            // The pressed button's text is ignored: only what answered() returns decides the next
            // step.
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
    // A success code that comes with no environment is reported as E_POINTER.
    if (FAILED(result) || !environment) {
        apply(lifecycle_.load_failed("the WebView2 runtime could not make its environment: " +
                                     hresult_text(FAILED(result) ? result : E_POINTER)));
        return;
    }
    // Kept because resource responses are built from the environment later, in the request
    // handler.
    environment_ = platform::ComRef<ICoreWebView2Environment>(environment);
    auto handler = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                           HRESULT(HRESULT, ICoreWebView2Controller*)>::make(
        kIidControllerCompletedHandler, [this](HRESULT result, ICoreWebView2Controller* controller) {
            on_controller(result, controller);
            return S_OK;
        });
    // A request that cannot even be started is reported to the lifecycle as a failed callback
    // would be.
    HRESULT asked = environment->CreateCoreWebView2Controller(window_, handler.get());
    if (FAILED(asked)) apply(lifecycle_.load_failed("the WebView2 runtime could not make a web view: " + hresult_text(asked)));
}

void MainWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    // A controller that arrives after WM_DESTROY is closed at once, so it does not stay open
    // without a window.
    if (destroyed_) {
        if (controller) controller->Close();
        return;
    }
    platform::ComRef<ICoreWebView2> view;
    // result takes get_CoreWebView2's code, so a failed controller, a failed view or a missing
    // view all end in one report.
    if (SUCCEEDED(result) && controller) result = controller->get_CoreWebView2(view.put());
    if (FAILED(result) || !view) {
        apply(lifecycle_.load_failed("the WebView2 runtime could not make a web view: " +
                                     hresult_text(FAILED(result) ? result : E_POINTER)));
        return;
    }
    // The references are kept only after both steps succeed; until then controller_ and view_ stay
    // empty and the other methods treat the view as absent.
    controller_ = platform::ComRef<ICoreWebView2Controller>(controller);
    view_ = std::move(view);
    controller_->put_IsVisible(TRUE);
    // Sized now because the window's first WM_SIZE came before there was a controller to size.
    fit_view();

    // One token serves every registration; the tokens are not kept, as no handler is removed here.
    EventRegistrationToken token;
    view_->add_WebResourceRequested(
        Handler<ICoreWebView2WebResourceRequestedEventHandler,
                HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*)>::make(
            kIidWebResourceRequestedHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                // Requests for the host's origin are answered from the core, with response objects
                // made by environment_.
                if (environment_ && args) serve_web_resource(core_, *environment_.get(), *args);
                return S_OK;
            })
            .get(),
        &token);
    // Only requests that match the origin filter, in every resource context, reach the handler
    // above.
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
                // A URI that cannot be read becomes empty and is judged like any other.
                std::string uri = SUCCEEDED(args->get_Uri(&raw)) ? take_text(raw) : std::string();
                // The window only ever shows the UI itself.
                if (!is_our_page(uri)) {
                    args->put_Cancel(TRUE);
                    // open_link passes on only what is_external_link accepts; any other address is
                    // just cancelled.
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
                // On failure the runtime's web error status goes into the cause as a number.
                args->get_IsSuccess(&success);
                if (success) {
                    // Each successful load, reloads included, reports the current time to the
                    // lifecycle.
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
                // A kind that cannot be read counts as a render process exit, so the page is
                // handled as ended rather than the browser.
                ProcessFailedKind kind = kRenderProcessExited;
                args->get_ProcessFailedKind(&kind);
                // Without the browser process there is no web view left to start a page in.
                apply(kind == kBrowserProcessExited ? lifecycle_.browser_ended()
                                                    : lifecycle_.page_ended(PageLifecycle::Clock::now()));
                return S_OK;
            })
            .get(),
        &token);

    // The bridge script runs in each new document before that document's own scripts; navigation
    // starts only after every handler and the filter are registered, so the first load is both
    // served and heard.
    const std::wstring bridge = to_utf16(kBridgeScript);
    view_->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), nullptr);
    HRESULT navigated = view_->Navigate(entry_uri().c_str());
    if (FAILED(navigated)) apply(lifecycle_.load_failed("the user interface could not be loaded: " + hresult_text(navigated)));
}

// Opens only links is_external_link accepts, with the shell's default handler for their scheme and
// the window as owner of anything the shell shows.
void MainWindow::open_link(const std::string& uri) {
    if (!is_external_link(uri)) return;
    ShellExecuteW(window_, L"open", to_utf16(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Takes one call from the page: the sender must be our page and the message a JSON object with an
// integer id and a string request; anything else is dropped without an answer.
void MainWindow::receive(ICoreWebView2WebMessageReceivedEventArgs& args) {
    LPWSTR raw = nullptr;
    // Only the UI's own document speaks to the host.
    if (FAILED(args.get_Source(&raw)) || !is_our_page(take_text(raw))) return;
    // take_text has already freed the source text, so raw is cleared before it serves as an
    // out-parameter again.
    raw = nullptr;
    if (FAILED(args.get_WebMessageAsJson(&raw))) return;
    std::optional<Json> message = commands::parse_call_json(take_text(raw));
    if (!message || !message->is_object()) return;
    auto id = message->find("id");
    auto request = message->find("request");
    if (id == message->end() || !id->is_number_integer() || request == message->end() || !request->is_string()) {
        return;
    }
    // The id is copied into the callback, so answers may come back in any order and each carries
    // the id of its call.
    const std::int64_t call = id->get<std::int64_t>();
    // The callback may run after WM_DESTROY has reset view_; its answer is then dropped.
    core_.handle_message(request->get<std::string>(), [this, call](std::string envelope) {
        Json answer = Json::object();
        answer["id"] = call;
        // The envelope is stored as a JSON string inside the answer, not as nested JSON, so the
        // page receives it as text.
        answer["answer"] = std::move(envelope);
        if (view_) view_->PostWebMessageAsJson(to_utf16(answer.dump()).c_str());
    });
}

}  // namespace brivo::host::win32
