#pragma once

// The playlist records, the same in playlist.brv and across the command interface. Members
// are declared in the order in which the file writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivo::playlist {

struct SerialTrigger {
    std::int64_t receive = 0;
    std::string jump_to;

    bool operator==(const SerialTrigger&) const = default;
};

struct TimeTrigger {
    std::int64_t elapsed_ms = 0;
    std::int64_t send = 0;

    bool operator==(const TimeTrigger&) const = default;
};

// `Id` is std::string once loading has given every item an id, and optional in the raw
// record read from a file.
template <class Id>
struct BasicItem {
    std::string type;
    Id id;
    std::string file;
    std::optional<std::int64_t> volume;
    std::optional<std::int64_t> timeout;
    std::optional<std::string> next;
    std::optional<std::string> reversed_file;
    std::optional<std::int64_t> on_start_send;
    std::optional<std::int64_t> on_end_send;
    std::vector<SerialTrigger> serial_triggers;
    std::vector<TimeTrigger> time_triggers;

    bool operator==(const BasicItem&) const = default;
};

using Item = BasicItem<std::string>;
using RawItem = BasicItem<std::optional<std::string>>;

template <class ItemT>
struct BasicPlaylistFile {
    std::string play_start;
    std::string media_path = ".";
    std::optional<std::string> authored_with;
    std::vector<ItemT> playlist;

    bool operator==(const BasicPlaylistFile&) const = default;
};

using PlaylistFile = BasicPlaylistFile<Item>;
using RawPlaylistFile = BasicPlaylistFile<RawItem>;

}  // namespace brivo::playlist
