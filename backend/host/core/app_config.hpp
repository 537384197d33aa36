#pragma once

// The host's fixed configuration, shared by both hosts.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/app_config.hpp"
#include "host/core/header_text.hpp"

namespace brivo::host {

struct WindowConfig {
    std::string_view label = "main";
    std::string_view title = "brivo-author";
    int width = 800;  // inner size, in scale-independent units
    int height = 600;
};

inline constexpr WindowConfig kMainWindow{};

inline constexpr std::string_view kEntryDocument = "index.html";

// The desktop host's origins. The UI builds media URLs against the same text
// (ui/src/host/protocol.ts): the origin, "/", and the path as one encoded segment.
inline constexpr std::string_view kUiScheme = "brivo";
inline constexpr std::string_view kUiOrigin = "brivo://app";
inline constexpr std::string_view kMediaScheme = "brivo-media";
inline constexpr std::string_view kMediaOrigin = "brivo-media://media";

// The script message handler the page posts requests to, and the script that delivers a
// close request to the page.
inline constexpr std::string_view kMessageHandlerName = "brivo";
inline constexpr std::string_view kCloseRequestedScript =
    "window.dispatchEvent(new Event('brivo:close-requested'));";

// Whether a link the page follows goes to the system's handler: web and mail addresses
// do, anything else goes nowhere.
inline bool is_external_link(std::string_view uri) {
    for (std::string_view scheme : {"http", "https", "mailto"}) {
        if (uri.size() > scheme.size() && uri[scheme.size()] == ':' && iequals(uri.substr(0, scheme.size()), scheme))
            return true;
    }
    return false;
}

struct AppIcon {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, not premultiplied
};

// The 32 x 32 window icon, drawn by tools/make_icon.py.
AppIcon app_icon();

}  // namespace brivo::host
