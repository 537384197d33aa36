#include "play_root/play_root.hpp"

#include <algorithm>

#include "platform/platform.hpp"
#include "play_root/media_name.hpp"

namespace brivo::play_root {

namespace {

constexpr std::string_view kVideos = "videos";
constexpr std::string_view kImages = "images";

// Eight bytes of a key from `offset` on as a big-endian number, zero-padded: comparing
// these in turn orders keys as comparing their bytes does, up to a tie.
std::uint64_t key_chunk(std::string_view key, std::size_t offset) {
    std::uint64_t chunk = 0;
    for (std::size_t i = offset; i < offset + 8; ++i)
        chunk = (chunk << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return chunk;
}

std::uint64_t count_if_directory(const std::string& folder) {
    return platform::is_directory(folder) ? count_media_files(folder) : 0;
}

}  // namespace

std::uint64_t count_media_files(const std::string& folder) {
    auto listing = platform::MediaListing::open(folder);
    if (!listing) return 0;
    std::uint64_t count = 0;
    std::string_view name;
    while (listing->next(name)) ++count;
    return count;
}

std::vector<MediaEntry> list_media_files(const std::string& folder, std::string_view prefix) {
    auto listing = platform::MediaListing::open(folder);
    if (!listing) return {};

    // Names and keys go into two flat buffers while listing, so a large folder costs a
    // handful of allocations until the entries are built.
    struct Listed {
        std::uint64_t head[2];  // the key's first sixteen bytes settle most comparisons
        std::uint32_t name_offset, name_size, key_offset, key_size;
    };
    std::vector<Listed> listed;
    std::string names, keys;
    std::string_view raw_name;
    while (listing->next(raw_name)) {
        const std::size_t name_offset = names.size(), key_offset = keys.size();
        append_valid_utf8(names, raw_name);
        std::string_view name = std::string_view(names).substr(name_offset);
        append_lower_case_key(keys, name);
        std::string_view key = std::string_view(keys).substr(key_offset);
        listed.push_back({{key_chunk(key, 0), key_chunk(key, 8)},
                          static_cast<std::uint32_t>(name_offset),
                          static_cast<std::uint32_t>(name.size()),
                          static_cast<std::uint32_t>(key_offset),
                          static_cast<std::uint32_t>(key.size())});
    }

    auto key_of = [&](const Listed& item) { return std::string_view(keys).substr(item.key_offset, item.key_size); };
    // Equal keys fall back to listing position (the offsets grow with it), which gives
    // the order of a stable sort.
    std::sort(listed.begin(), listed.end(), [&](const Listed& a, const Listed& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        int by_key = key_of(a).compare(key_of(b));
        return by_key != 0 ? by_key < 0 : a.name_offset < b.name_offset;
    });

    std::vector<MediaEntry> entries(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        std::string_view name = std::string_view(names).substr(listed[i].name_offset, listed[i].name_size);
        MediaEntry& entry = entries[i];
        entry.name = name;
        entry.relative_path.reserve(prefix.size() + 1 + name.size());
        entry.relative_path.append(prefix).append("/").append(name);
    }
    return entries;
}

PlayRootValidation validate_play_root(std::string_view path) {
    PlayRootValidation validation;
    validation.video_count = count_if_directory(platform::join_path(path, kVideos));
    validation.image_count = count_if_directory(platform::join_path(path, kImages));
    validation.valid = validation.video_count >= 1 && validation.image_count >= 1;
    if (!validation.valid) validation.error = std::string(kInvalidPlayRootMessage);
    return validation;
}

PlayRootScan scan_play_root(std::string_view path) {
    return PlayRootScan{list_media_files(platform::join_path(path, kVideos), kVideos),
                        list_media_files(platform::join_path(path, kImages), kImages)};
}

Json to_json(const PlayRootValidation& validation) {
    Json json = Json::object();
    json["valid"] = validation.valid;
    json["error"] = validation.error ? Json(*validation.error) : Json(nullptr);
    json["video_count"] = validation.video_count;
    json["image_count"] = validation.image_count;
    return json;
}

namespace {

Json entries_to_json(const std::vector<MediaEntry>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["name"] = entry.name;
        item["relative_path"] = entry.relative_path;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

Json to_json(const PlayRootScan& scan) {
    Json json = Json::object();
    json["videos"] = entries_to_json(scan.videos);
    json["images"] = entries_to_json(scan.images);
    return json;
}

}  // namespace brivo::play_root
