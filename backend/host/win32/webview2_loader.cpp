/*
 * Finds a WebView2 runtime and starts an environment from it. find_runtime prefers the SDK loader
 * beside the executable. Otherwise it reads the installed runtime's versioned folder from the
 * registry, machine first and then user, and checks the folder's version against the minimum and
 * that the runtime library exists. create_environment loads the chosen library, resolves the entry
 * point for its kind and calls it with the completion handler. parse_runtime_version and
 * hresult_text serve those checks and their messages.
 */
#include "host/win32/webview2_loader.hpp"

#include <array>
#include <cstdio>
#include <variant>

#include "platform/windows.hpp"

namespace brivo::host::win32 {

namespace {

// GetModuleFileNameW truncates when the buffer is short and then returns the buffer size, so a
// length equal to the size means a retry with twice the room (260, then 520, and so on). The
// result is empty on failure or when the path has no separator.
std::wstring module_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool is_file(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> registered_folder(HKEY root) {
    // The runtime's installer is a 32-bit program: its record lives in the 32-bit view.
    DWORD size = 0;
    // RRF_RT_REG_SZ makes a value of any other type fail like a missing one.
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    // The first call only asks for the size in bytes, terminator included; less than one wchar_t
    // means there is no text at all.
    if (RegGetValueW(root, wv2::kClientStateKey, wv2::kRuntimeFolderValue, flags, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, wv2::kClientStateKey, wv2::kRuntimeFolderValue, flags, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The byte count may cover a terminator, so the string is cut at the first null.
    value.resize(wcsnlen(value.c_str(), value.size()));
    while (!value.empty() && (value.back() == L'\\' || value.back() == L'/')) value.pop_back();
    // Trailing separators were dropped so that the last path segment is the version folder; a
    // value made only of separators counts as absent.
    if (value.empty()) return std::nullopt;
    return value;
}

std::string version_text(const std::array<int, 4>& version) {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", version[0], version[1], version[2], version[3]);
    return text;
}

}  // namespace

// Accepts exactly four dot-separated decimal parts. "120.0.2210.91" gives {120, 0, 2210, 91},
// while "1..2.3", "1.2.3", "1.2.3.4.5" and "1.2.3.x" all give nullopt.
std::optional<std::array<int, 4>> parse_runtime_version(std::wstring_view text) {
    std::array<int, 4> version{};
    std::size_t part = 0;
    std::size_t digits = 0;
    for (wchar_t c : text) {
        if (c == L'.') {
            if (digits == 0 || ++part == 4) return std::nullopt;
            digits = 0;
        } else if (c >= L'0' && c <= L'9' && digits < 9) {
            // At most nine digits per part keep the value within int; a tenth digit falls to the
            // else branch and rejects the text.
            version[part] = version[part] * 10 + (c - L'0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (part != 3 || digits == 0) return std::nullopt;
    return version;
}

std::string hresult_text(HRESULT result) {
    char number[32];
    // E_FAIL, for example, prints as 0x80004005; the system's text for it comes first when one
    // exists.
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
    auto message = platform::system_message(static_cast<std::uint32_t>(result));
    return message ? *message + " (" + number + ")" : std::string("error ") + number;
}

Result<Runtime, std::string> find_runtime() {
    const std::wstring here = module_folder();
    // A loader beside the program is chosen before any installed runtime is considered.
    if (!here.empty() && is_file(here + L"\\" + wv2::kLoaderLibrary)) {
        return Runtime{here + L"\\" + wv2::kLoaderLibrary, true, "the WebView2 loader beside the program"};
    }
    std::string refused;
    // Machine-wide installs are tried before per-user ones. refused keeps the latest reason a
    // candidate was passed over, and that reason is reported in place of "not installed".
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        std::optional<std::wstring> folder = registered_folder(root);
        if (!folder) continue;
        const std::string where = platform::to_utf8(*folder);
        auto slash = folder->find_last_of(L"\\/");
        std::wstring_view name = slash == std::wstring::npos ? std::wstring_view(*folder)
                                                              : std::wstring_view(*folder).substr(slash + 1);
        auto version = parse_runtime_version(name);
        if (!version) {
            refused = "the WebView2 runtime at " + where + " has no version in its folder name";
            continue;
        }
        if (*version < std::to_array(wv2::kMinimumRuntimeVersion)) {
            refused = "the WebView2 runtime " + version_text(*version) + " is older than " +
                      version_text(std::to_array(wv2::kMinimumRuntimeVersion)) + ", the oldest this program runs with";
            continue;
        }
        std::wstring library = *folder + L"\\" + wv2::kRuntimeLibrary;
        if (!is_file(library)) {
            refused = "the WebView2 runtime at " + where + " has no " + platform::to_utf8(wv2::kRuntimeLibrary);
            continue;
        }
        return Runtime{std::move(library), false, "the WebView2 runtime " + version_text(*version)};
    }
    if (!refused.empty()) return Failure{refused};
    return Failure{std::string("the Microsoft Edge WebView2 runtime is not installed")};
}

Result<std::monostate, std::string> create_environment(
    const Runtime& runtime, const std::wstring& user_data_folder,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    // Freed again while nothing of it has run; once the runtime has been called it stays
    // loaded for the process, since threads of its own may run in it until the process ends.
    platform::LibraryHandle library(
        LoadLibraryExW(runtime.library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    // With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own dependencies
    // resolve from its folder first.
    if (!library) {
        return Failure{runtime.description + " could not be loaded: " + hresult_text(HRESULT_FROM_WIN32(GetLastError()))};
    }
    HRESULT result;
    if (runtime.sdk_loader) {
        auto create = reinterpret_cast<wv2::CreateEnvironmentWithOptions>(
            reinterpret_cast<void*>(GetProcAddress(library.get(), wv2::kLoaderEntryPoint)));
        if (!create) return Failure{runtime.description + " has no " + wv2::kLoaderEntryPoint};
        (void)library.release();
        // A null browser folder lets the loader find an installed runtime by itself.
        result = create(nullptr, user_data_folder.c_str(), nullptr, handler);
    } else {
        auto create = reinterpret_cast<wv2::CreateEnvironmentInternal>(
            reinterpret_cast<void*>(GetProcAddress(library.get(), wv2::kRuntimeEntryPoint)));
        if (!create) return Failure{runtime.description + " has no " + wv2::kRuntimeEntryPoint};
        // An installed (Evergreen) runtime, sharing a browser process already running on
        // the same user data folder.
        (void)library.release();
        result = create(true, 0, user_data_folder.c_str(), nullptr, handler);
    }
    // Success means only that the request was accepted; the environment, or a failure, arrives
    // later through handler.
    if (FAILED(result)) return Failure{runtime.description + " refused to start: " + hresult_text(result)};
    return std::monostate{};
}

}  // namespace brivo::host::win32
