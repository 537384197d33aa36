#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace brivo::play_root {

inline constexpr std::string_view kInvalidPlayRootMessage =
    "This folder doesn't look like a valid play-root \xE2\x80\x94 expected at least one file in videos/ and one in "
    "images/";

struct PlayRootValidation {
    bool valid = false;
    std::optional<std::string> error;
    std::uint64_t video_count = 0;
    std::uint64_t image_count = 0;
};

struct MediaEntry {
    std::string name;
    std::string folder;  // "videos" or "images"
    // The name on disk is not valid UTF-8 (on Windows: holds an unpaired surrogate), so
    // `name` carries U+FFFD in its place and names no file: a playlist cannot refer to it.
    bool name_not_utf8 = false;

    // "videos/<name>" or "images/<name>", always a forward slash. Made when asked for: a
    // scan of a large folder would otherwise allocate a second text for every entry.
    std::string relative_path() const;
};

struct PlayRootScan {
    std::vector<MediaEntry> videos;
    std::vector<MediaEntry> images;
};

// Neither ever fails: trouble on the disk shows up as zero counts and empty lists.
PlayRootValidation validate_play_root(std::string_view path);
PlayRootScan scan_play_root(std::string_view path);

// Media files directly in `folder`; 0 when it cannot be listed.
std::uint64_t count_media_files(const std::string& folder);
// The media files directly in `folder`, sorted by their lower-cased names.
std::vector<MediaEntry> list_media_files(const std::string& folder, std::string_view prefix);

Json to_json(const PlayRootValidation& validation);
// The scan as the command answers it, {"videos":[{"name","relative_path"}…],"images":[…]},
// an entry with "name_not_utf8":true where its name had to be repaired, written directly rather than through a tree: a large folder answers tens of thousands
// of entries.
std::string scan_answer_text(const PlayRootScan& scan);

}  // namespace brivo::play_root
