// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for the desktop tests
// under Wine, where no real runtime exists. It implements the interfaces the host calls,
// as declared in webview2.hpp, and acts as the web view would towards the host: it asks
// for resources through the host's web-resource-requested handler, sends page messages
// through its web-message handler and records what the host posts back. It renders
// nothing and runs no script: it tests our glue, not the real web view.
//
// It follows a script, a JSON array of steps in the file BRIVO_STANDIN_SCRIPT, once the
// host navigates, and writes one JSON line per observation to BRIVO_STANDIN_LOG:
//   {"request": URI, "headers"?: {...}, "method"?: M, "save"?: PATH}
//                         ask the host for URI; log status, headers and length, and save the body
//   {"message": TEXT, "source"?: URI}   the page posts TEXT (JSON) from URI (the page's own by default)
//   {"wait_posts": N}     wait until the host has posted N messages
//   {"wait_navigations": N}  wait until the host has navigated N times
//   {"process_failed": KIND} report that a process of the web view ended (ProcessFailedKind)
//   {"sleep": MS}
//   {"title": true}       log the window's title
//   {"close": true}       send WM_CLOSE to the window

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/win32/webview2.hpp"

using namespace brivo::host::win32::wv2;
using Json = nlohmann::json;

namespace {

// Returns empty for null. The size returned by the first call counts the terminator, so for L"ab"
// it is 3 and the string gets length 2. The second call's terminator lands in the string's own
// trailing null slot.
std::string utf8(const wchar_t* text) {
    if (!text) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Converts the same way as utf8, in the other direction. The first call's count includes the
// terminator, which the string's length leaves out.
std::wstring wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    return out;
}

// Allocates with CoTaskMemAlloc because the receiver of a COM out-string frees it with
// CoTaskMemFree. The terminator is copied too.
LPWSTR co_text(const std::string& text) {
    std::wstring w = wide(text);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
    std::copy(w.c_str(), w.c_str() + w.size() + 1, out);
    return out;
}

// Gives empty when the variable is unset, and also when its value does not fit the buffer. In that
// case n is the size needed, which is at least sizeof value.
std::string environment(const char* name) {
    char value[2048];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// The log path is read once, on the first call, and an unset path turns logging off. Each line
// opens and closes its own stream, so every line reaches the file before the next step runs.
void log(const Json& line) {
    static const std::string path = environment("BRIVO_STANDIN_LOG");
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line.dump() << "\n";
}

// IUnknown for the stand-in's objects; lenient in QueryInterface, as only the host calls it.
template <class I>
struct Object : I {
    // Starts at 1 for the creator's reference, which the creator gives up with Release.
    std::atomic<ULONG> count{1};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --count;
        // Deletes through the base, so the virtual destructor below is what lets the derived
        // destructors release their held objects.
        if (left == 0) delete this;
        return left;
    }
    virtual ~Object() = default;
};

// Runs `task` later from the host's own message loop, as the real runtime calls back.
std::map<UINT_PTR, std::function<void()>>& timers() {
    // Maps each pending thread timer's id to the task it will run.
    static std::map<UINT_PTR, std::function<void()>> pending;
    return pending;
}
void later(std::function<void()> task, UINT delay = 0) {
    // A timer with no window fires when the calling thread's message loop dispatches WM_TIMER, so
    // the task runs on that thread. The map entry is added after SetTimer, which is safe because
    // the callback cannot run before the loop gets control again.
    UINT_PTR id = SetTimer(nullptr, 0, delay, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Killing the timer first makes it fire once.
        KillTimer(nullptr, id);
        auto found = timers().find(id);
        if (found == timers().end()) return;
        // The task is moved out and erased before it runs, so a task that schedules another
        // through `later` changes the map without touching an entry in use.
        auto task = std::move(found->second);
        timers().erase(found);
        task();
    });
    timers()[id] = std::move(task);
}

struct Headers : Object<ICoreWebView2HttpRequestHeaders> {
    // Names are stored lower-cased and looked up lower-cased, so header lookup ignores case.
    std::map<std::string, std::string> values;  // lower-case names
    static std::string lower(std::string text) {
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return text;
    }
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        auto found = values.find(lower(utf8(name)));
        // A missing header is reported as the Win32 not-found error turned into an HRESULT.
        if (found == values.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        *value = co_text(found->second);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override {
        *contains = values.count(lower(utf8(name))) ? TRUE : FALSE;
        return S_OK;
    }
};

struct Request : Object<ICoreWebView2WebResourceRequest> {
    std::string uri, method;
    // Owned through its initial reference and released in the destructor. get_Headers adds a
    // reference for each caller.
    Headers* headers = new Headers;
    ~Request() override { headers->Release(); }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
        *out = co_text(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override {
        *out = co_text(method);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** out) override {
        headers->AddRef();
        *out = headers;
        return S_OK;
    }
};

struct Response : Object<ICoreWebView2WebResourceResponse> {
    // Holds one reference, taken in CreateWebResourceResponse.
    IStream* content = nullptr;
    int status = 0;
    std::string reason, headers;
    ~Response() override {
        if (content) content->Release();
    }
};

struct ResourceArgs : Object<ICoreWebView2WebResourceRequestedEventArgs> {
    // The args own the request. put_Response holds whatever response the host sets.
    Request* request = new Request;
    Response* response = nullptr;
    ~ResourceArgs() override {
        request->Release();
        if (response) response->Release();
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
        request->AddRef();
        *out = request;
        return S_OK;
    }
    // Replaces any earlier response. The cast assumes the host built the response with
    // Environment::CreateWebResourceResponse.
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
        if (response) response->Release();
        response = static_cast<Response*>(value);
        if (response) response->AddRef();
        return S_OK;
    }
};

struct MessageArgs : Object<ICoreWebView2WebMessageReceivedEventArgs> {
    std::string source, json;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
        *out = co_text(source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
        *out = co_text(json);
        return S_OK;
    }
};

// Every navigation reports success, with error status 0.
struct CompletedArgs : Object<ICoreWebView2NavigationCompletedEventArgs> {
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override {
        *out = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* out) override {
        *out = 0;
        return S_OK;
    }
};

struct FailedArgs : Object<ICoreWebView2ProcessFailedEventArgs> {
    ProcessFailedKind kind = kRenderProcessExited;
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* out) override {
        *out = kind;
        return S_OK;
    }
};

struct WebView : Object<ICoreWebView2> {
    HWND parent = nullptr;
    std::string page;
    // The URI patterns the host registered, checked by filtered before a request reaches the host.
    std::vector<std::string> filters;
    ICoreWebView2WebResourceRequestedEventHandler* resources = nullptr;
    ICoreWebView2WebMessageReceivedEventHandler* messages = nullptr;
    ICoreWebView2NavigationCompletedEventHandler* completed = nullptr;
    ICoreWebView2ProcessFailedEventHandler* failed = nullptr;
    std::deque<Json> steps;
    int posts = 0;
    int navigations = 0;
    // 0 means no wait is under way. Otherwise it holds the tick count when the current wait step
    // began.
    DWORD waiting_since = 0;

    template <class H>
    static HRESULT keep(H*& slot, H* handler, EventRegistrationToken* token) {
        // The new handler gets its reference before the old one is released, so registering the
        // same handler twice never drops it to zero. The token values are fixed for each event
        // kind.
        if (handler) handler->AddRef();
        if (slot) slot->Release();
        slot = handler;
        if (token) token->value = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        page = utf8(uri);
        ++navigations;
        log({{"navigate", page}});
        // Completion and the script run later, from the host's loop, so the host sees
        // NavigationCompleted only after Navigate has returned. Each navigation also resumes the
        // script.
        later([this] {
            if (completed) {
                auto* args = new CompletedArgs;
                completed->Invoke(this, args);
                args->Release();
            }
            run();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                     EventRegistrationToken* token) override {
        // This handler is not kept, so the host never gets NavigationStarting.
        token->value = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return keep(completed, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventRegistrationToken* token) override {
        return keep(failed, handler, token);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        log({{"script", utf8(script)}});
        // The handler is called before the method returns, with a fixed script id.
        if (handler) handler->Invoke(S_OK, L"1");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        ++posts;
        // Parsing without exceptions means text that is not JSON is logged as a discarded value
        // instead of throwing.
        log({{"posted", Json::parse(utf8(json), nullptr, false)}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return keep(messages, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
                                                     EventRegistrationToken* token) override {
        token->value = 4;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
        return keep(resources, handler, token);
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override {
        filters.push_back(utf8(uri));
        log({{"filter", utf8(uri)}, {"context", static_cast<int>(context)}});
        return S_OK;
    }

    bool filtered(const std::string& uri) const {
        for (const std::string& filter : filters) {
            if (!filter.empty() && filter.back() == '*' && uri.starts_with(filter.substr(0, filter.size() - 1))) return true;
        }
        return false;
    }

    void request(const Json& step) {
        std::string uri = step["request"];
        Json line = {{"request", uri}};
        // With no handler, or with no matching filter, the request is only logged as unhandled.
        if (!resources || !filtered(uri)) {
            line["unhandled"] = true;
            log(line);
            return;
        }
        auto* args = new ResourceArgs;
        args->request->uri = uri;
        // The method defaults to GET. Header names are lower-cased to match Headers' lookups.
        args->request->method = step.value("method", "GET");
        if (step.contains("headers")) {
            for (auto& [name, value] : step["headers"].items()) args->request->headers->values[Headers::lower(name)] = value;
        }
        // The handler runs before this call returns, so only a response set during Invoke is seen.
        // Otherwise the line records no_response.
        resources->Invoke(this, args);
        if (Response* response = args->response) {
            std::string body;
            if (response->content) {
                char buffer[65536];
                ULONG got = 0;
                HRESULT result;
                // Reads until the stream reports S_FALSE, fails or gives no bytes. Bytes read
                // before a failure still count in length, and the failing HRESULT is logged as a
                // number.
                do {
                    got = 0;
                    result = response->content->Read(buffer, sizeof buffer, &got);
                    body.append(buffer, got);
                } while (result == S_OK && got > 0);
                if (FAILED(result)) line["read_error"] = static_cast<long>(result);
            }
            line["status"] = response->status;
            line["reason"] = response->reason;
            Json headers = Json::object();
            std::istringstream lines(response->headers);
            for (std::string header; std::getline(lines, header);) {
                if (!header.empty() && header.back() == '\r') header.pop_back();
                auto colon = header.find(':');
                // Expects ": " after the name. For example, "Content-Type: text/html" gives the
                // key Content-Type and the value text/html. Lines without a colon are skipped.
                if (colon != std::string::npos) headers[header.substr(0, colon)] = header.substr(colon + 2);
            }
            line["headers"] = headers;
            line["length"] = body.size();
            if (step.contains("save")) {
                // The path is converted to UTF-16 so that non-ASCII save paths open correctly.
                std::ofstream out(std::filesystem::path(wide(step["save"].get<std::string>())), std::ios::binary);
                out << body;
            }
        } else {
            line["no_response"] = true;
        }
        args->Release();
        log(line);
    }

    // Runs steps until one must wait; a waiting step comes back on a timer.
    void run() {
        // Steps are taken from the front. A step that must wait returns early, and the timer it
        // set later calls run again to resume at that step.
        while (!steps.empty()) {
            const Json step = steps.front();
            if (step.contains("wait_posts") || step.contains("wait_navigations")) {
                // When a step holds both keys, wait_posts wins.
                const bool done = step.contains("wait_posts") ? posts >= step["wait_posts"].get<int>()
                                                              : navigations >= step["wait_navigations"].get<int>();
                if (!done) {
                    if (waiting_since == 0) waiting_since = GetTickCount();
                    // Polls every 20 ms for up to 60000 ms. After that the step is logged as a
                    // timeout and dropped, so the script goes on. Unsigned subtraction keeps this
                    // right across a tick-count wrap.
                    if (GetTickCount() - waiting_since < 60000) {
                        later([this] { run(); }, 20);
                        return;
                    }
                    log({{"timeout", step}});
                }
                waiting_since = 0;
                steps.pop_front();
            } else if (step.contains("sleep")) {
                // Popped before the timer is set, so the script resumes at the next step after MS
                // milliseconds.
                steps.pop_front();
                later([this] { run(); }, step["sleep"].get<UINT>());
                return;
            } else {
                steps.pop_front();
                if (step.contains("request")) {
                    request(step);
                } else if (step.contains("message")) {
                    // The step is already popped, so with no handler the message is simply
                    // dropped.
                    if (!messages) continue;
                    auto* args = new MessageArgs;
                    args->source = step.value("source", page);
                    // A string is passed as the JSON text itself. Any other value is serialised,
                    // so {"message": {"a":1}} arrives as {"a":1}.
                    args->json = step["message"].is_string() ? step["message"].get<std::string>() : step["message"].dump();
                    messages->Invoke(this, args);
                    args->Release();
                } else if (step.contains("title")) {
                    wchar_t title[512] = {};
                    GetWindowTextW(parent, title, 512);
                    log({{"title", utf8(title)}});
                } else if (step.contains("close")) {
                    // Posted rather than sent, so the window closes from its loop after this run
                    // returns. Any later steps run first, in this same pass.
                    PostMessageW(parent, WM_CLOSE, 0, 0);
                } else if (step.contains("process_failed")) {
                    // Logged even when no handler is registered. The number is cast to the kind
                    // unchecked.
                    log({{"process_failed", step["process_failed"]}});
                    if (!failed) continue;
                    auto* args = new FailedArgs;
                    args->kind = static_cast<ProcessFailedKind>(step["process_failed"].get<int>());
                    failed->Invoke(this, args);
                    args->Release();
                }
            }
        }
    }
};

struct Controller : Object<ICoreWebView2Controller> {
    // The controller owns the view. The host reaches it through get_CoreWebView2, which adds a
    // reference.
    WebView* view = new WebView;
    ~Controller() override { view->Release(); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        log({{"visible", visible != FALSE}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        // The flag is static, so only the first bounds call in the whole process is logged.
        static bool logged = false;
        if (!logged) log({{"bounds", {bounds.right - bounds.left, bounds.bottom - bounds.top}}});
        logged = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    // Closing only logs. The view keeps its handlers until the controller is freed.
    HRESULT STDMETHODCALLTYPE Close() override {
        log({{"closed", true}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
        view->AddRef();
        *out = view;
        return S_OK;
    }
};

struct Environment : Object<ICoreWebView2Environment> {
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        wchar_t title[512] = {};
        GetWindowTextW(parent, title, 512);
        RECT client{};
        GetClientRect(parent, &client);
        log({{"controller", {{"title", utf8(title)}, {"client", {client.right, client.bottom}}}}});
        // The handler is kept alive across the deferred call and released after Invoke.
        handler->AddRef();
        later([parent, handler] {
            auto* controller = new Controller;
            controller->view->parent = parent;
            // The script is read when the controller is made. A missing or invalid file leaves no
            // steps. The steps start only once Navigate completes.
            std::ifstream script(std::filesystem::path(wide(environment("BRIVO_STANDIN_SCRIPT"))), std::ios::binary);
            Json steps = Json::parse(script, nullptr, false);
            if (steps.is_array()) {
                for (auto& step : steps) controller->view->steps.push_back(step);
            }
            handler->Invoke(S_OK, controller);
            handler->Release();
            // Drops the creator's reference, so the controller now lives only through the
            // references the host took during Invoke.
            controller->Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        auto* response = new Response;
        response->content = content;
        // The response holds its own reference to the content, released in its destructor.
        if (content) content->AddRef();
        response->status = status;
        response->reason = utf8(reason);
        response->headers = utf8(headers);
        *out = response;
        return S_OK;
    }
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // Logs the options the host passed before doing anything else.
    log({{"environment",
          {{"user_data", utf8(user_data_folder)}, {"check_running", check_running_instance}, {"type", runtime_type}}}});
    // With BRIVO_STANDIN_REFUSE set to 1, creation fails at once. The handler is never kept or
    // called.
    if (environment("BRIVO_STANDIN_REFUSE") == "1") return E_ACCESSDENIED;
    handler->AddRef();
    // The environment is delivered later, from the host's loop. The handler's reference is dropped
    // after Invoke.
    later([handler] {
        auto* environment = new Environment;
        handler->Invoke(S_OK, environment);
        handler->Release();
        environment->Release();
    });
    return S_OK;
}
