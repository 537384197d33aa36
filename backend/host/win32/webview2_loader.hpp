#pragma once

// Finds and starts the WebView2 runtime without the SDK's loader library.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"
#include "host/win32/com.hpp"
#include "host/win32/webview2.hpp"

namespace brivo::host::win32 {

struct Runtime {
    // The library to load and whether it is the SDK's loader (beside the program) rather
    // than the runtime's own library.
    std::wstring library;
    bool sdk_loader = false;
    std::string description;  // for failure texts: where it was found
};

// The SDK's loader when one sits beside the program; else the installed Evergreen runtime
// that the stable channel's client-state record names, under HKLM and then HKCU (32-bit
// view), refusing a version older than our declarations. The failure says why none serves.
Result<Runtime, std::string> find_runtime();

// Loads `runtime` and asks it for an environment; `handler` is called later, on this
// thread's message loop, with the outcome. The library stays loaded for the process.
Result<std::monostate, std::string> create_environment(
    const Runtime& runtime, const std::wstring& user_data_folder,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// "1.2.3.4" as four numbers; nothing unless it has four numeric parts.
std::optional<std::array<int, 4>> parse_runtime_version(std::wstring_view text);

// The system's text for an HRESULT, with its number.
std::string hresult_text(HRESULT result);

}  // namespace brivo::host::win32
