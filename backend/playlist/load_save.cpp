#include "playlist/load_save.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "playlist/reading.hpp"
#include "playlist/save_check.hpp"
#include "playlist/writing.hpp"

namespace brivo::playlist {

namespace {

constexpr const char* kFileName = "playlist.brv";

}  // namespace

PlaylistFile assign_ids(RawPlaylistFile raw) {
    std::unordered_set<std::string> taken;
    taken.reserve(raw.playlist.size());
    for (const auto& item : raw.playlist) {
        if (item.id) taken.insert(*item.id);
    }
    // Where the search for each base name's next free candidate resumes (1 stands for the
    // bare base name). Ids are only ever added, so a candidate found taken stays taken; without
    // this, many items sharing one file would cost quadratic time.
    std::unordered_map<std::string, std::uint64_t> resume_at;
    PlaylistFile file{std::move(raw.play_start), std::move(raw.media_path), std::move(raw.authored_with), {}};
    file.playlist.reserve(raw.playlist.size());
    for (auto& item : raw.playlist) {
        std::string id;
        if (item.id) {
            id = std::move(*item.id);
        } else {
            const std::string base(base_name(item.file));
            std::uint64_t& counter = resume_at.try_emplace(base, 1).first->second;
            for (;; ++counter) {
                id = counter == 1 ? base : base + "(" + std::to_string(counter) + ")";
                if (!taken.count(id)) break;
            }
            ++counter;
            taken.insert(id);
        }
        file.playlist.push_back(Item{std::move(item.type), std::move(id), std::move(item.file), item.volume,
                                     item.timeout, std::move(item.next), std::move(item.reversed_file),
                                     item.on_start_send, item.on_end_send, std::move(item.serial_triggers),
                                     std::move(item.time_triggers)});
    }
    return file;
}

namespace {

std::string not_a_file_text(platform::FileKind kind) {
    const char* what = "not a regular file";
    switch (kind) {
        case platform::FileKind::folder: what = "a folder, not a file"; break;
        case platform::FileKind::pipe: what = "a named pipe (FIFO), not a file"; break;
        case platform::FileKind::device: what = "a device, not a file"; break;
        case platform::FileKind::socket: what = "a socket, not a file"; break;
        case platform::FileKind::link_loop: what = "a symbolic link that leads round in a loop"; break;
        case platform::FileKind::dangling_link: what = "a symbolic link to a file that doesn't exist"; break;
        default: break;
    }
    return std::string("playlist.brv in this play-root is ") + what +
           ". Move it out of the way or replace it with a playlist file, then open the play-root again.";
}

// The save proper; `expected`, when given, is checked just before the file is replaced.
Result<VersionStamp, SaveFailure> save(const std::string& play_root, PlaylistFile file, std::string authored_with,
                                       const VersionStamp* expected) {
    std::vector<std::string> problems = save_check(file, play_root);
    if (!problems.empty()) return Failure{SaveFailure{std::move(problems), std::nullopt}};
    file.authored_with = std::move(authored_with);
    const std::string text = playlist_file_text(file);

    std::optional<VersionStamp> changed;
    platform::FileVersion written;
    platform::ReplaceCheck check;
    if (expected) {
        check.written = &written;
        check.before_replacing = [&](const std::string& target) -> std::optional<std::string> {
            auto matches = still_matches(*expected, target);
            if (!matches) return std::move(matches.error());
            if (matches.value()) return std::nullopt;
            auto now = current_stamp(target);
            if (!now) return std::move(now.error());
            changed = std::move(now.value());
            return std::string(kChangedOnDiskText);
        };
    }
    auto replaced = platform::replace_file(platform::join_path(play_root, kFileName), text, check);
    if (!replaced) return Failure{SaveFailure{{std::move(replaced.error())}, std::move(changed)}};
    return expected ? stamp_of(written, text) : VersionStamp{};
}

// Said when the read failed for the file's size: the size and the limit, in the unit an
// author reads file sizes in.
std::optional<std::string> too_large_text(const std::string& path) {
    auto version = platform::file_version(path);
    if (!version || !version.value() || version.value()->size <= kMaxPlaylistBytes) return std::nullopt;
    const auto mib = [](std::uint64_t bytes) {
        char text[32];
        // Rounded up, so that a file just over the limit does not read as the limit itself.
        std::snprintf(text, sizeof text, "%.1f MiB", std::ceil(static_cast<double>(bytes) * 10 / (1024.0 * 1024.0)) / 10);
        return std::string(text);
    };
    return std::string(kFileName) + " is " + mib(version.value()->size) + ", more than the " +
           std::to_string(kMaxPlaylistBytes / (1024 * 1024)) + " MiB a playlist may be; it is not opened.";
}

}  // namespace

Result<PlaylistFile, LoadFailure> load_playlist_file(const std::string& play_root, VersionStamp* stamp) {
    const std::string path = platform::join_path(play_root, kFileName);
    platform::FileVersion version;
    auto text = platform::read_file(path, kMaxPlaylistBytes, &version);
    if (!text) {
        if (auto too_large = too_large_text(path)) return Failure{LoadFailure{std::move(*too_large), false}};
        // Why the read failed is asked only now: the common case pays for one open.
        switch (const auto kind = platform::file_kind(path)) {
            case platform::FileKind::nothing:
                if (stamp) *stamp = VersionStamp{};
                return PlaylistFile{};
            case platform::FileKind::regular:
            case platform::FileKind::other: return Failure{LoadFailure{std::move(text.error()), false}};
            default: return Failure{LoadFailure{not_a_file_text(kind), true}};
        }
    }
    if (stamp) *stamp = stamp_of(version, text.value());
    // The text goes as soon as it is read: with the records it takes about twice the file.
    auto raw = read_playlist_text(std::exchange(text.value(), std::string()));
    if (!raw) return Failure{LoadFailure{std::move(raw.error()), false}};
    return assign_ids(std::move(raw.value()));
}

Result<std::monostate, std::vector<std::string>> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                                    std::string authored_with) {
    auto saved = save(play_root, std::move(file), std::move(authored_with), nullptr);
    if (!saved) return Failure{std::move(saved.error().problems)};
    return std::monostate{};
}

Result<VersionStamp, SaveFailure> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                     std::string authored_with, const VersionStamp& expected) {
    return save(play_root, std::move(file), std::move(authored_with), &expected);
}

}  // namespace brivo::playlist
