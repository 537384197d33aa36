#include "play_root/play_root.hpp"

#include <algorithm>
#include <numeric>

#include "platform/platform.hpp"
#include "play_root/media_name.hpp"

namespace brivo::play_root {

namespace {

constexpr std::string_view kVideos = "videos";
constexpr std::string_view kImages = "images";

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
    std::vector<MediaEntry> entries;
    auto listing = platform::MediaListing::open(folder);
    if (!listing) return entries;

    std::vector<std::string> keys;
    std::string_view raw_name;
    while (listing->next(raw_name)) {
        MediaEntry entry;
        entry.name = to_valid_utf8(raw_name);
        entry.relative_path.reserve(prefix.size() + 1 + entry.name.size());
        entry.relative_path.append(prefix).append("/").append(entry.name);
        keys.push_back(lower_case_key(entry.name));
        entries.push_back(std::move(entry));
    }

    // Sort positions rather than entries so each key is made once; equal keys keep the
    // listing's order. Byte order of UTF-8 is code point order.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });

    std::vector<MediaEntry> sorted;
    sorted.reserve(entries.size());
    for (std::uint32_t index : order) sorted.push_back(std::move(entries[index]));
    return sorted;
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
