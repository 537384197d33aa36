#include "playlist/load_save.hpp"

#include <cstdint>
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

Result<PlaylistFile, std::string> load_playlist_file(const std::string& play_root) {
    const std::string path = platform::join_path(play_root, kFileName);
    if (!platform::is_regular_file(path)) return PlaylistFile{};
    // The text goes as soon as it is read: with the records it takes about twice the file.
    auto raw = [&]() -> Result<RawPlaylistFile, std::string> {
        auto text = platform::read_file(path);
        if (!text) return Failure{std::move(text.error())};
        return read_playlist_text(text.value());
    }();
    if (!raw) return Failure{std::move(raw.error())};
    return assign_ids(std::move(raw.value()));
}

Result<std::monostate, std::vector<std::string>> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                                    std::string authored_with) {
    std::vector<std::string> problems = save_check(file, play_root);
    if (!problems.empty()) return Failure{std::move(problems)};
    file.authored_with = std::move(authored_with);
    auto written = platform::replace_file(platform::join_path(play_root, kFileName), playlist_file_text(file));
    if (!written) return Failure{std::vector<std::string>{std::move(written.error())}};
    return std::monostate{};
}

}  // namespace brivo::playlist
