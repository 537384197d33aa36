/*
 * Saves and restores the main window's frame and maximized flag as a small JSON file in the
 * settings folder, and decides where a remembered frame may appear again. parse_window_place
 * rejects any text that lacks the five members with the right types and within the coordinate
 * limits. read_window_place answers nothing for a missing, oversized or unreadable file.
 * restorable_frame accepts a frame only if a title-bar strip at its top lies on one screen, and
 * then shrinks the frame to fit that screen. default_frame centres a frame of four fifths of a
 * screen.
 */
#include "settings/window_place.hpp"

#include <algorithm>
#include <cstdint>

#include "common/json.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "settings/settings.hpp"

namespace brivo::settings {

namespace {

// Desktops span at most this far either way (X11's coordinates are 16-bit); anything beyond
// is no place a window stood.
constexpr int kCoordinateLimit = 32767;
// A file of ours takes under a hundred bytes.
constexpr std::uint64_t kMaxFileSize = 4096;

// How much of the window's top must be on one screen for it to count as shown there: a
// strip the height of a title bar, over this width (or all of a narrower window).
constexpr int kGrabHeight = 32;
constexpr int kGrabWidth = 120;

// Only JSON integers count, so 12.0 or "12" fail, as does any value outside [low, high].
std::optional<int> whole_number(const Json& object, const char* key, int low, int high) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

// Gives the length of the shared stretch of two spans, or 0 when they only touch or lie apart;
// 64-bit ends keep start plus length from overflowing int. For example, spans at 100 of length 50
// and at 120 of length 100 share 120 to 150, an overlap of 30.
int overlap(int a_start, int a_length, int b_start, int b_length) {
    const std::int64_t start = std::max<std::int64_t>(a_start, b_start);
    const std::int64_t end =
        std::min<std::int64_t>(std::int64_t{a_start} + a_length, std::int64_t{b_start} + b_length);
    return end > start ? static_cast<int>(end - start) : 0;
}

}  // namespace

std::optional<WindowPlace> parse_window_place(std::string_view text) {
    // A non-throwing parse: bad text gives a discarded value instead of an exception.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto x = whole_number(json, "x", -kCoordinateLimit, kCoordinateLimit);
    auto y = whole_number(json, "y", -kCoordinateLimit, kCoordinateLimit);
    // Width and height must be at least 1; the position may be negative, as on a screen left of or
    // above the main one.
    auto width = whole_number(json, "width", 1, kCoordinateLimit);
    auto height = whole_number(json, "height", 1, kCoordinateLimit);
    auto maximized = json.find("maximized");
    // All five members are required and maximized must be a real boolean; any other members are
    // ignored.
    if (!x || !y || !width || !height || maximized == json.end() || !maximized->is_boolean()) return std::nullopt;
    return WindowPlace{{*x, *y, *width, *height}, maximized->get<bool>()};
}

std::string window_place_text(const WindowPlace& place) {
    Json json = Json::object();
    json["x"] = place.frame.x;
    json["y"] = place.frame.y;
    json["width"] = place.frame.width;
    json["height"] = place.frame.height;
    json["maximized"] = place.maximized;
    // dump(2) writes the same two-space layout as the settings file.
    return json.dump(2);
}

std::optional<WindowPlace> read_window_place(const std::string& settings_dir) {
    if (settings_dir.empty()) return std::nullopt;
    // Opening never blocks, and anything but a regular file counts as missing.
    auto file = platform::ReadOnlyFile::open(platform::join_path(settings_dir, std::string(kWindowPlaceFileName)));
    // A failed open and a file over 4096 bytes both read as no place remembered.
    if (!file || file.value().size() > kMaxFileSize) return std::nullopt;
    std::string text(static_cast<std::size_t>(file.value().size()), '\0');
    // A short read counts as no place remembered, so a half-read file is never parsed.
    if (file.value().read_at(0, text.data(), text.size()) != text.size()) return std::nullopt;
    return parse_window_place(text);
}

Result<std::monostate, std::string> write_window_place(const std::string& settings_dir, const WindowPlace& place) {
    auto settings_file = settings_path(settings_dir);  // makes the folder
    if (!settings_file) return Failure{std::move(settings_file.error())};
    // The file is replaced whole; no other file in the folder is touched.
    auto written = platform::replace_file(platform::join_path(settings_dir, std::string(kWindowPlaceFileName)),
                                          window_place_text(place));
    if (!written) return Failure{std::move(written.error())};
    return std::monostate{};
}

std::optional<ScreenRect> restorable_frame(const ScreenRect& frame, std::span<const ScreenRect> screens) {
    // A frame with no area is never restored.
    if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
    for (const ScreenRect& screen : screens) {
        // Screens with no area are skipped, so they can neither accept nor clamp a frame.
        if (screen.width <= 0 || screen.height <= 0) continue;
        // A frame shorter than the strip needs only its full height on the screen.
        const int grab_height = std::min(kGrabHeight, frame.height);
        // The top edge must be at or below the screen's top, and the strip must end inside the
        // screen; the sums use 64 bits so they cannot overflow.
        const bool top_shown = frame.y >= screen.y && std::int64_t{frame.y} + grab_height <=
                                                          std::int64_t{screen.y} + screen.height;
        const bool wide_enough =
            overlap(frame.x, frame.width, screen.x, screen.width) >= std::min(kGrabWidth, frame.width);
        if (!top_shown || !wide_enough) continue;
        ScreenRect fitted = frame;
        // A frame that is too wide is cut to the screen's width and moved to its left edge. A
        // frame that fits keeps its position, even if it hangs off one side.
        if (fitted.width > screen.width) {
            fitted.width = screen.width;
            fitted.x = screen.x;
        }
        if (fitted.height > screen.height) {
            fitted.height = screen.height;
            fitted.y = screen.y;
        }
        // The first screen in list order that qualifies wins, and later screens are not
        // considered.
        return fitted;
    }
    return std::nullopt;
}

ScreenRect default_frame(const ScreenRect& screen, int min_width, int min_height) {
    // Takes four fifths of the length, raised to the minimum but never beyond the screen, and at
    // least 1. A 1920-wide screen with a minimum of 800 gives 1536; a 700-wide screen with a
    // minimum of 800 gives 700.
    auto share = [](int length, int minimum) {
        const int wanted = std::max(static_cast<int>(std::int64_t{length} * 4 / 5), minimum);
        return std::max(1, std::min(wanted, length));
    };
    const int width = share(screen.width, min_width);
    const int height = share(screen.height, min_height);
    // The frame is centred: width 1536 on a 1920-wide screen at x 0 is placed at x 192.
    return {screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2, width, height};
}

}  // namespace brivo::settings
