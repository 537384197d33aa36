#pragma once

// Where the main window stood when it last closed, kept in a file of its own in the settings
// folder (settings.json keeps only its own fields). Like the view memory it is a convenience:
// a file that cannot be read back exactly is ignored, and the window opens at its default.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"

namespace brivo::settings {

inline constexpr std::string_view kWindowPlaceFileName = "window.json";

// A rectangle on the desktop, in the coordinates the host's toolkit uses for its windows
// (GTK's scale-independent pixels; physical pixels on Windows, where every monitor has its own scale).
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

struct WindowPlace {
    // The window's size and position when not maximised, also when it closed maximised: a
    // window restored maximised goes back there when the author restores it.
    ScreenRect frame;
    bool maximized = false;

    bool operator==(const WindowPlace&) const = default;
};

// The place a text holds; nothing unless it is a JSON object with whole numbers "x", "y",
// "width", "height" (a size of at least one pixel, nothing beyond what a desktop can hold)
// and the truth value "maximized".
std::optional<WindowPlace> parse_window_place(std::string_view text);
std::string window_place_text(const WindowPlace& place);

// Nothing when there is no settings folder, no file, or none that reads back as a place.
std::optional<WindowPlace> read_window_place(const std::string& settings_dir);
// Replaces the file whole, atomically, creating the settings folder if need be.
Result<std::monostate, std::string> write_window_place(const std::string& settings_dir, const WindowPlace& place);

// Where a remembered frame may be restored, given the work areas of the screens there are
// now: on the screen that shows its top edge (where the title bar is taken hold of) over
// enough of its width, shrunk to fit that screen when it has become smaller. Nothing when
// no screen shows it so: its monitor was unplugged, or the desktop was made smaller.
std::optional<ScreenRect> restorable_frame(const ScreenRect& frame, std::span<const ScreenRect> screens);

// Where the window opens with nothing remembered: four fifths of the screen's work area
// each way, but not smaller than the minimum (unless the screen is), centred.
ScreenRect default_frame(const ScreenRect& screen, int min_width, int min_height);

}  // namespace brivo::settings
