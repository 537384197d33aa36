#pragma once

// Where the Windows host serves the page and its media. An https origin of our own,
// answered from the web-resource-requested event and never from the network: the web
// view honours partial content (which video needs) only for http(s).

#include <string_view>

namespace brivo::host::win32 {

inline constexpr std::string_view kWebOrigin = "https://brivo.example";
inline constexpr std::wstring_view kWebOriginFilter = L"https://brivo.example/*";
// Media under the same origin: media/<absolute path, percent-encoded as one segment>.
inline constexpr std::string_view kMediaPrefix = "media/";

// Whether `uri` is a document or resource of ours: the origin followed by a path.
inline bool is_our_page(std::string_view uri) {
    return uri.size() > kWebOrigin.size() && uri.starts_with(kWebOrigin) && uri[kWebOrigin.size()] == '/';
}

// The page's side of the channel, injected before any of its scripts runs.
extern const char* const kBridgeScript;

}  // namespace brivo::host::win32
