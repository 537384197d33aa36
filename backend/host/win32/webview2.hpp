/*
 * Declares by hand the WebView2 COM interfaces the host uses, so that each call lands in the right
 * entry of the runtime's tables. The event arguments lead from a resource request to its headers.
 * The environment makes controllers and resource responses, and a controller yields the
 * ICoreWebView2 on which handlers are added and pages are driven. The handler interfaces are
 * implemented on our side and answer to the kIid constants. The two function pointer types at the
 * end match the entry points that the loader resolves. Only the order of the virtual declarations
 * decides which slot a call uses; their names do not.
 */
#pragma once

// The Microsoft Edge WebView2 COM interfaces this host calls or implements, declared here
// from the published API reference: the SDK's header cannot be had on the build machine,
// and its loader library does not link with MinGW.
//
// The declarations follow the ABI of WebView2 SDK 1.0.622.22, the first stable release;
// every interface below is part of it, so any runtime from kMinimumRuntimeVersion on
// implements them. Only the methods we call carry their signatures. Every other method
// keeps its slot as a placeholder (named after it, taking nothing), so that each
// interface's table has the published order; a placeholder is never called. All methods
// use the COM calling convention (STDMETHODCALLTYPE) and answer an HRESULT.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace brivo::host::win32::wv2 {

// Runtimes older than this lack interfaces declared here.
inline constexpr int kMinimumRuntimeVersion[4] = {86, 0, 616, 0};
// The release whose slot order the declarations below copy, kept as text.
inline constexpr const char* kDeclaredSdkVersion = "1.0.622.22";

// The runtime's installation record (the stable channel), under which the value
// kRuntimeFolderValue names the versioned folder of the runtime.
inline constexpr const wchar_t* kClientStateKey =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// A registry value name under kClientStateKey; its data is a folder path whose last segment is the
// runtime's version.
inline constexpr const wchar_t* kRuntimeFolderValue = L"EBWebView";
// Below the versioned folder: the library that creates environments, for this processor.
inline constexpr const wchar_t* kRuntimeLibrary = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
// Exported by kRuntimeLibrary and called through CreateEnvironmentInternal. That pointer type must
// match the export exactly, because nothing checks the signature when a GetProcAddress result is
// cast.
inline constexpr const char* kRuntimeEntryPoint = "CreateWebViewEnvironmentWithOptionsInternal";
// The SDK's own loader, used instead when it sits beside the program.
inline constexpr const wchar_t* kLoaderLibrary = L"WebView2Loader.dll";
// Exported by kLoaderLibrary and called through CreateEnvironmentWithOptions, under the same
// exact-match rule.
inline constexpr const char* kLoaderEntryPoint = "CreateCoreWebView2EnvironmentWithOptions";

// Filled in by the add_ methods below; it is a single 64-bit value, laid out as the runtime writes
// it.
struct EventRegistrationToken {
    std::int64_t value;
};

// Passed to AddWebResourceRequestedFilter. Only the all-contexts value is declared, so a filter
// covers every resource context.
enum WebResourceContext : int { kWebResourceContextAll = 0 };
// Read through get_ProcessFailedKind. These are the runtime's own values, so they must not be
// renumbered.
enum ProcessFailedKind : int { kBrowserProcessExited = 0, kRenderProcessExited = 1, kRenderProcessUnresponsive = 2 };

// A placeholder slot: a defined virtual function takes the next table entry just as the real
// method would, and answering E_NOTIMPL keeps the struct concrete. Removing or reordering one
// shifts every later slot, so a call would land on a different runtime method.
#define BRIVO_WV2_UNUSED(name) \
    virtual HRESULT STDMETHODCALLTYPE name() { return E_NOTIMPL; }

// Declared ahead because the handler and environment interfaces name one another before their
// definitions.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceResponse;

// {e86cac0e-5523-465c-b536-8fb9fc8c8c60}
struct ICoreWebView2HttpRequestHeaders : IUnknown {
    // Writes a newly allocated string that becomes the caller's to free.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
    // This placeholder holds the slot between the two called methods, so Contains is the third
    // method after IUnknown's three.
    BRIVO_WV2_UNUSED(GetHeaders)
    virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
    BRIVO_WV2_UNUSED(SetHeader)
    BRIVO_WV2_UNUSED(RemoveHeader)
    BRIVO_WV2_UNUSED(GetIterator)
};

// {97055cd4-512c-4264-8b5f-e3f446cea6a5}
struct ICoreWebView2WebResourceRequest : IUnknown {
    // get_Uri and get_Method both write allocated strings. get_Headers is the seventh method, past
    // four placeholders.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    BRIVO_WV2_UNUSED(put_Uri)
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
    BRIVO_WV2_UNUSED(put_Method)
    BRIVO_WV2_UNUSED(get_Content)
    BRIVO_WV2_UNUSED(put_Content)
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

// {aafcc94f-fa27-48fd-97df-830ef75aaec9}. Made by the environment whole; we only hand it on.
struct ICoreWebView2WebResourceResponse : IUnknown {
    // Every slot is a placeholder: a response is made whole by CreateWebResourceResponse and
    // passed to put_Response, so nothing of its own is called here.
    BRIVO_WV2_UNUSED(get_Content)
    BRIVO_WV2_UNUSED(put_Content)
    BRIVO_WV2_UNUSED(get_Headers)
    BRIVO_WV2_UNUSED(get_StatusCode)
    BRIVO_WV2_UNUSED(put_StatusCode)
    BRIVO_WV2_UNUSED(get_ReasonPhrase)
    BRIVO_WV2_UNUSED(put_ReasonPhrase)
};

// {453e667f-12c7-49d4-be6d-ddbe7956f57a}
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    // put_Response is the third method, past the get_Response placeholder; setting it is what
    // makes the web view use our answer.
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    BRIVO_WV2_UNUSED(get_Response)
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    BRIVO_WV2_UNUSED(GetDeferral)
    BRIVO_WV2_UNUSED(get_ResourceContext)
};

// {0f99a40c-e962-4207-9e92-e3d542eff849}
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    // The URI of the page that sent the message, which a receiver can test with is_our_page.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // The message as JSON text, in a string the caller frees.
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
    BRIVO_WV2_UNUSED(TryGetWebMessageAsString)
};

// {5b495469-e119-438a-9b18-7604f25f2e49}
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    // The target of a navigation about to start; put_Cancel with TRUE stops it.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    BRIVO_WV2_UNUSED(get_IsUserInitiated)
    BRIVO_WV2_UNUSED(get_IsRedirected)
    BRIVO_WV2_UNUSED(get_RequestHeaders)
    BRIVO_WV2_UNUSED(get_Cancel)
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    BRIVO_WV2_UNUSED(get_NavigationId)
};

// {30d68b7d-20d9-4752-a9ca-ec8448fbb5c1}
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    // FALSE when the navigation failed, in which case get_WebErrorStatus gives the runtime's error
    // code as an int.
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) = 0;
    BRIVO_WV2_UNUSED(get_NavigationId)
};

// {34acb11c-fc37-4418-9132-f9c21d1eafb9}
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    // The URI a page asks to open in a new window; put_Handled with TRUE keeps the runtime from
    // opening one.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    BRIVO_WV2_UNUSED(put_NewWindow)
    BRIVO_WV2_UNUSED(get_NewWindow)
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    BRIVO_WV2_UNUSED(get_Handled)
    BRIVO_WV2_UNUSED(get_IsUserInitiated)
    BRIVO_WV2_UNUSED(GetDeferral)
    BRIVO_WV2_UNUSED(get_WindowFeatures)
};

// {8155a9a4-1474-4a86-8cae-151b0fa6b8ca}
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    // A single slot, answering which process failed as one of the ProcessFailedKind values.
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

// The handlers we implement. Each has one method after IUnknown's.
// {4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // Implemented by the host as IUnknown's three methods followed by Invoke. result tells whether
    // the environment passed with it can be used.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};
// {6c4819f3-c9b7-4260-8127-c9f5bde7f68c}
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    // The same shape, giving the controller for the parent window that was passed to
    // CreateCoreWebView2Controller.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};
// {b99369f3-9b11-47b5-bc6f-8e7895fcea17}
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    // Reports whether AddScriptToExecuteOnDocumentCreated took the script, along with an id for
    // it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) = 0;
};
// {9adbe429-f36d-432b-9ddc-f8881fbd76e3}
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    // Each event handler receives the raising ICoreWebView2 and that event's arguments. It is
    // registered through the matching add_ method, which fills in an EventRegistrationToken.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
// {d33a35bf-1c49-4f98-93ab-006e0533fe1c}
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
// {d4c185fe-c81c-4989-97af-2d3fa7ab5651}
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
// {79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1}
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
// {57213f19-00e6-49fa-8e07-898ea01ecbd2}
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
// {ab00b74c-15f1-4646-80e8-e76341d25d71}
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    // Invoked only for requests that match a filter added with AddWebResourceRequestedFilter, such
    // as kWebOriginFilter.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// {b96d755e-0319-4e92-a296-23436f46a1fc}
struct ICoreWebView2Environment : IUnknown {
    // Creation is asynchronous: the controller arrives through the handler's Invoke.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // `headers`: "Name: value" lines separated by CRLF.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                                LPCWSTR headers,
                                                                ICoreWebView2WebResourceResponse** response) = 0;
    // Placeholders after the two called methods; none of them is reached.
    BRIVO_WV2_UNUSED(get_BrowserVersionString)
    BRIVO_WV2_UNUSED(add_NewBrowserVersionAvailable)
    BRIVO_WV2_UNUSED(remove_NewBrowserVersionAvailable)
};

// {4d00c0d1-9434-4eb6-8078-8697a560334f}
struct ICoreWebView2Controller : IUnknown {
    // The first slot is a placeholder, so put_IsVisible is the second method and put_Bounds the
    // fourth.
    BRIVO_WV2_UNUSED(get_IsVisible)
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    BRIVO_WV2_UNUSED(get_Bounds)
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    BRIVO_WV2_UNUSED(get_ZoomFactor)
    BRIVO_WV2_UNUSED(put_ZoomFactor)
    BRIVO_WV2_UNUSED(add_ZoomFactorChanged)
    BRIVO_WV2_UNUSED(remove_ZoomFactorChanged)
    BRIVO_WV2_UNUSED(SetBoundsAndZoomFactor)
    BRIVO_WV2_UNUSED(MoveFocus)
    BRIVO_WV2_UNUSED(add_MoveFocusRequested)
    BRIVO_WV2_UNUSED(remove_MoveFocusRequested)
    BRIVO_WV2_UNUSED(add_GotFocus)
    BRIVO_WV2_UNUSED(remove_GotFocus)
    BRIVO_WV2_UNUSED(add_LostFocus)
    BRIVO_WV2_UNUSED(remove_LostFocus)
    BRIVO_WV2_UNUSED(add_AcceleratorKeyPressed)
    BRIVO_WV2_UNUSED(remove_AcceleratorKeyPressed)
    BRIVO_WV2_UNUSED(get_ParentWindow)
    BRIVO_WV2_UNUSED(put_ParentWindow)
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Close shuts the controller down; get_CoreWebView2, the last slot declared, gives the
    // ICoreWebView2 it hosts.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

// {76eceacb-0462-4d94-ac83-423a6793775e}
struct ICoreWebView2 : IUnknown {
    // Navigate is the third method, after two placeholders; it takes an absolute URI, such as one
    // under kWebOrigin.
    BRIVO_WV2_UNUSED(get_Settings)
    BRIVO_WV2_UNUSED(get_Source)
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    BRIVO_WV2_UNUSED(NavigateToString)
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    // Each add_ is followed by its remove_ placeholder, as in the published order.
    BRIVO_WV2_UNUSED(remove_NavigationStarting)
    BRIVO_WV2_UNUSED(add_ContentLoading)
    BRIVO_WV2_UNUSED(remove_ContentLoading)
    BRIVO_WV2_UNUSED(add_SourceChanged)
    BRIVO_WV2_UNUSED(remove_SourceChanged)
    BRIVO_WV2_UNUSED(add_HistoryChanged)
    BRIVO_WV2_UNUSED(remove_HistoryChanged)
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    BRIVO_WV2_UNUSED(remove_NavigationCompleted)
    BRIVO_WV2_UNUSED(add_FrameNavigationStarting)
    BRIVO_WV2_UNUSED(remove_FrameNavigationStarting)
    BRIVO_WV2_UNUSED(add_FrameNavigationCompleted)
    BRIVO_WV2_UNUSED(remove_FrameNavigationCompleted)
    BRIVO_WV2_UNUSED(add_ScriptDialogOpening)
    BRIVO_WV2_UNUSED(remove_ScriptDialogOpening)
    BRIVO_WV2_UNUSED(add_PermissionRequested)
    BRIVO_WV2_UNUSED(remove_PermissionRequested)
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    BRIVO_WV2_UNUSED(remove_ProcessFailed)
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
    // Four placeholders sit between AddScriptToExecuteOnDocumentCreated and PostWebMessageAsJson;
    // a misplaced one would send posted JSON to another method.
    BRIVO_WV2_UNUSED(RemoveScriptToExecuteOnDocumentCreated)
    BRIVO_WV2_UNUSED(ExecuteScript)
    BRIVO_WV2_UNUSED(CapturePreview)
    BRIVO_WV2_UNUSED(Reload)
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    // PostWebMessageAsJson, declared above, sends JSON text to the page; the string variant is
    // only a placeholder.
    BRIVO_WV2_UNUSED(PostWebMessageAsString)
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    BRIVO_WV2_UNUSED(remove_WebMessageReceived)
    BRIVO_WV2_UNUSED(CallDevToolsProtocolMethod)
    BRIVO_WV2_UNUSED(get_BrowserProcessId)
    BRIVO_WV2_UNUSED(get_CanGoBack)
    BRIVO_WV2_UNUSED(get_CanGoForward)
    BRIVO_WV2_UNUSED(GoBack)
    BRIVO_WV2_UNUSED(GoForward)
    BRIVO_WV2_UNUSED(GetDevToolsProtocolEventReceiver)
    BRIVO_WV2_UNUSED(Stop)
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    BRIVO_WV2_UNUSED(remove_NewWindowRequested)
    BRIVO_WV2_UNUSED(add_DocumentTitleChanged)
    BRIVO_WV2_UNUSED(remove_DocumentTitleChanged)
    BRIVO_WV2_UNUSED(get_DocumentTitle)
    BRIVO_WV2_UNUSED(AddHostObjectToScript)
    BRIVO_WV2_UNUSED(RemoveHostObjectFromScript)
    BRIVO_WV2_UNUSED(OpenDevToolsWindow)
    BRIVO_WV2_UNUSED(add_ContainsFullScreenElementChanged)
    BRIVO_WV2_UNUSED(remove_ContainsFullScreenElementChanged)
    BRIVO_WV2_UNUSED(get_ContainsFullScreenElement)
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                               EventRegistrationToken* token) = 0;
    // add_WebResourceRequested registers the handler and AddWebResourceRequestedFilter chooses
    // which URIs reach it; a request reaches the handler only once both have been called.
    BRIVO_WV2_UNUSED(remove_WebResourceRequested)
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
    BRIVO_WV2_UNUSED(RemoveWebResourceRequestedFilter)
    BRIVO_WV2_UNUSED(add_WindowCloseRequested)
    BRIVO_WV2_UNUSED(remove_WindowCloseRequested)
};

#undef BRIVO_WV2_UNUSED

// The interface identifiers, for QueryInterface on the handlers we implement.
inline constexpr GUID kIidEnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// Each identifier is written as data1, data2 and data3, followed by the eight bytes of the last
// two groups in order, matching the identifier noted above its handler's declaration.
inline constexpr GUID kIidControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID kIidAddScriptCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID kIidNavigationStartingHandler = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID kIidNavigationCompletedHandler = {
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
inline constexpr GUID kIidNewWindowRequestedHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID kIidProcessFailedHandler = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
inline constexpr GUID kIidWebMessageReceivedHandler = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID kIidWebResourceRequestedHandler = {
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};

// The two creation entry points: the runtime library's, and the SDK loader's.
using CreateEnvironmentInternal = HRESULT(STDMETHODCALLTYPE*)(
    bool check_running_instance, int runtime_type, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace brivo::host::win32::wv2
