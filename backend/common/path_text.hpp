#pragma once

// Paths read as text, the same on every system: "\" and "/" both separate components,
// because paths from the UI and from playlists may come from Windows and mix them.

#include <optional>
#include <string>
#include <string_view>

namespace brivo {

// True when `path` holds a NUL byte. The system would read such a path only up to the
// NUL, that is as another path, so such a path names nothing.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }

// The text up to the next separator, consumed from `rest`.
std::string_view take_path_segment(std::string_view& rest);
void skip_path_separators(std::string_view& rest);

// What comes before a Windows path's root: "C:", "\\server\share", "\\?\C:",
// "\\?\UNC\server\share", "\\?\name" or "\\.\name".
struct WindowsPrefix {
    enum class Kind { drive, unc, verbatim, verbatim_drive, verbatim_unc, device };
    Kind kind;
    std::string text;  // a drive as "C:", upper-cased; "server\share" and names as written

    bool operator==(const WindowsPrefix&) const = default;
};

// Reads a Windows prefix off the front of `rest`, which then starts after it; nothing
// (and `rest` unchanged) when the path has none. "\\server" without a share is no prefix
// but a root followed by a name.
std::optional<WindowsPrefix> take_windows_prefix(std::string_view& rest);

}  // namespace brivo
