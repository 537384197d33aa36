#include "settings/settings.hpp"

#include <algorithm>

#include "common/app_config.hpp"
#include "common/json.hpp"
#include "json5/reader.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace brivo::settings {

namespace {

bool read_string_or_null(json5::Reader& reader, std::optional<std::string>& out) {
    json5::Kind kind;
    if (!reader.peek(kind)) return false;
    if (kind == json5::Kind::null) {
        out.reset();
        return reader.read_null();
    }
    return kind == json5::Kind::string && reader.read_string(out.emplace());
}

bool read_string_list(json5::Reader& reader, std::vector<std::string>& out) {
    json5::Kind kind;
    if (!reader.peek(kind) || kind != json5::Kind::array || !reader.begin_array()) return false;
    out.clear();
    while (reader.next_element()) {
        if (!reader.peek(kind) || kind != json5::Kind::string || !reader.read_string(out.emplace_back())) return false;
    }
    return !reader.failed();
}

// Five paths take a few kilobytes; anything near this is not our file.
constexpr std::uint64_t kMaxSettingsSize = 1024 * 1024;
// Held while the settings are read, changed and written (see set_last_play_root).
constexpr const char* kLockFileName = "settings.lock";

// Only a regular file of a sane size is read, without waiting: the window would otherwise
// freeze at start-up on a settings.json that is a FIFO, or fill the memory from a link to
// /dev/zero. Anything else reads as no settings, as an unreadable file does.
Settings read_settings_file(const std::string& path) {
    auto text = platform::read_file(path, kMaxSettingsSize);
    if (!text) return {};
    return parse_settings(text.value()).value_or(Settings{});
}

}  // namespace

std::string user_settings_dir() {
    // Empty when the system cannot name the user's folder: settings_path then says so,
    // rather than a folder being made relative to wherever the program runs.
    const std::string base = platform::user_config_dir();
    return base.empty() ? std::string() : platform::join_path(base, app::kIdentifier);
}

Result<std::string, std::string> settings_path(const std::string& settings_dir) {
    if (settings_dir.empty()) return Failure{std::string("unknown path")};
    auto created = platform::create_folders(settings_dir);
    if (!created) return Failure{std::move(created.error())};
    return platform::join_path(settings_dir, "settings.json");
}

std::optional<Settings> parse_settings(std::string_view text) {
    json5::Reader reader(text);
    Settings settings;
    bool seen_last = false, seen_recent = false;
    if (!reader.begin_object()) return std::nullopt;
    std::string_view key;
    while (reader.next_member(key)) {
        bool ok;
        if (key == "last_play_root") {
            ok = !std::exchange(seen_last, true) && read_string_or_null(reader, settings.last_play_root);
        } else if (key == "recent_play_roots") {
            ok = !std::exchange(seen_recent, true) && read_string_list(reader, settings.recent_play_roots);
        } else {
            ok = reader.skip_value();
        }
        if (!ok) return std::nullopt;
    }
    if (reader.failed() || !reader.finish()) return std::nullopt;
    return settings;
}

std::string settings_text(const Settings& settings) {
    Json object = Json::object();
    object.emplace("last_play_root", settings.last_play_root ? Json(*settings.last_play_root) : Json(nullptr));
    object.emplace("recent_play_roots", settings.recent_play_roots);
    return object.dump(2);
}

Settings read_settings(const std::string& settings_dir) {
    auto path = settings_path(settings_dir);
    if (!path) return {};
    return read_settings_file(path.value());
}

Result<std::monostate, std::string> set_last_play_root(const std::string& settings_dir, const std::string& path) {
    auto file = settings_path(settings_dir);
    if (!file) return Failure{std::move(file.error())};
    // Another instance may be changing the list at this very moment: read, change and
    // write in turn, or one of the two changes is lost.
    auto lock = platform::FileLock::acquire(platform::join_path(settings_dir, kLockFileName));
    if (!lock) return Failure{std::move(lock.error())};
    Settings settings = read_settings_file(file.value());
    auto& recent = settings.recent_play_roots;
    // Only exact equals go; repeats among the other entries stay as a hand-edited file has them.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kMaxRecentPlayRoots) recent.resize(kMaxRecentPlayRoots);
    settings.last_play_root = path;
    std::string text;
    try {
        text = settings_text(settings);
    } catch (const std::exception& error) {
        // A path handed over as text need not be valid UTF-8 here; JSON cannot hold it.
        return Failure{std::string(error.what())};
    }
    auto written = platform::replace_file(file.value(), text);
    if (!written) return Failure{std::move(written.error())};
    return std::monostate{};
}

}  // namespace brivo::settings
