#pragma once

// settings.json: the last play-root and the recent ones, newest first. Nothing is kept in
// memory; every call reads the file afresh.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace brivo::settings {

inline constexpr std::size_t kMaxRecentPlayRoots = 5;

struct Settings {
    std::optional<std::string> last_play_root;
    std::vector<std::string> recent_play_roots;

    bool operator==(const Settings&) const = default;
};

// The application's own folder in the user's configuration folder, where every host keeps
// its settings.
std::string user_settings_dir();

// The settings file inside `settings_dir`, creating the folder (and its parents) when it
// is missing. An empty `settings_dir` means the system could not name one.
Result<std::string, std::string> settings_path(const std::string& settings_dir);

// The settings a text holds, read as JSON5; nothing when the text is not a settings record
// (malformed, wrong types, a field given twice).
std::optional<Settings> parse_settings(std::string_view text);

// The text written to the file: two-space indentation, no line break at the end.
std::string settings_text(const Settings& settings);

// The stored settings; empty ones whenever the file is missing, unreadable or malformed.
Settings read_settings(const std::string& settings_dir);

// Puts `path` at the front of the recent list (once, at most five kept), makes it the last
// play-root and writes the file, replacing it whole.
Result<std::monostate, std::string> set_last_play_root(const std::string& settings_dir, const std::string& path);

}  // namespace brivo::settings
