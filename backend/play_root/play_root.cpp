#include "play_root/play_root.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/json_text.hpp"
#include "platform/platform.hpp"
#include "play_root/media_name.hpp"

namespace brivo::play_root {

namespace {

constexpr std::string_view kVideos = "videos";
constexpr std::string_view kImages = "images";

// Eight bytes of a text from `offset` on as a big-endian number, zero-padded: comparing
// these in turn orders keys as comparing their bytes does, up to a tie. Keys hold no NUL.
std::uint64_t key_chunk(std::string_view key, std::size_t offset) {
    std::uint64_t chunk = 0;
    if (offset < key.size()) std::memcpy(&chunk, key.data() + offset, std::min<std::size_t>(8, key.size() - offset));
    if constexpr (std::endian::native == std::endian::little) chunk = __builtin_bswap64(chunk);
    return chunk;
}

// A chunk of ASCII bytes with A-Z lowered, all eight at once: a byte gets its top bit in
// `upper` when it is at least "A" and not above "Z" (no byte carries into the next, since
// every byte is below 0x80), and that bit moved down to 0x20 lowers it.
std::uint64_t lower_ascii_chunk(std::uint64_t chunk) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t at_least_a = chunk + kOnes * (0x80 - 'A');
    const std::uint64_t above_z = chunk + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = at_least_a & ~above_z & (kOnes * 0x80);
    return chunk | (upper >> 2);
}

// What the sort moves: 24 bytes per name.
constexpr std::uint16_t kLoweredName = UINT16_MAX;
struct SortRecord {
    std::uint64_t head[2];  // the key's first sixteen bytes settle nearly every comparison
    std::uint32_t name_offset : 31;
    std::uint32_t name_not_utf8 : 1;
    std::uint16_t name_size;
    std::uint16_t key_size;  // the key's bytes follow the name; kLoweredName: the name lowered
};

std::size_t key_size(const SortRecord& item) { return item.key_size == kLoweredName ? item.name_size : item.key_size; }

// Orders the keys of two records whose first sixteen key bytes are equal.
int compare_key_tails(const SortRecord& a, const SortRecord& b, std::string_view names) {
    auto byte = [&](const SortRecord& item, std::size_t i) -> unsigned char {
        if (item.key_size != kLoweredName) return static_cast<unsigned char>(names[item.name_offset + item.name_size + i]);
        auto c = static_cast<unsigned char>(names[item.name_offset + i]);
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
    };
    const std::size_t a_size = key_size(a), b_size = key_size(b);
    for (std::size_t i = 16; i < std::min(a_size, b_size); ++i) {
        const unsigned char x = byte(a, i), y = byte(b, i);
        if (x != y) return x < y ? -1 : 1;
    }
    return a_size == b_size ? 0 : a_size < b_size ? -1 : 1;
}

// Sorts by key, equal keys in listing order. A least-significant-digit radix sort over the
// sixteen head bytes, stable and free of the mispredicted branches that make comparison
// sorts slow here, skipping the bytes all keys share; then the few runs whose heads tie
// are put in order by the rest of their keys.
void sort_records(std::vector<SortRecord>& records, std::vector<SortRecord>& spare, std::string_view names) {
    const std::size_t n = records.size();
    if (n < 64) {  // a small folder: not worth the counting
        std::stable_sort(records.begin(), records.end(), [&](const SortRecord& a, const SortRecord& b) {
            if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
            return compare_key_tails(a, b, names) < 0;
        });
        return;
    }
    // Digit d is byte d of the sixteen head bytes counted from the least significant end:
    // digits 0-7 are head[1], 8-15 head[0]. Bytes that every key shares (a common prefix,
    // the zero padding of short names) need no pass.
    auto digit = [](const SortRecord& item, int d) {
        return static_cast<unsigned>((item.head[d < 8 ? 1 : 0] >> (8 * (d & 7))) & 0xFF);
    };
    std::uint64_t differing[2] = {0, 0};
    for (const SortRecord& item : records) {
        differing[0] |= item.head[0] ^ records[0].head[0];
        differing[1] |= item.head[1] ^ records[0].head[1];
    }
    std::vector<int> digits;
    for (int d = 0; d < 16; ++d) {
        if ((differing[d < 8 ? 1 : 0] >> (8 * (d & 7))) & 0xFF) digits.push_back(d);
    }
    std::vector<std::array<std::uint32_t, 256>> counts(digits.size());
    for (const SortRecord& item : records) {
        for (std::size_t k = 0; k < digits.size(); ++k) ++counts[k][digit(item, digits[k])];
    }

    spare.resize(n);
    SortRecord* from = records.data();
    SortRecord* to = spare.data();
    for (std::size_t k = 0; k < digits.size(); ++k) {
        std::array<std::uint32_t, 256> next;
        std::uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            next[b] = sum;
            sum += counts[k][b];
        }
        const int d = digits[k];
        for (std::size_t i = 0; i < n; ++i) to[next[digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != records.data()) records.swap(spare);  // both stay as large, for the next call

    auto same_head = [](const SortRecord& a, const SortRecord& b) { return a.head[0] == b.head[0] && a.head[1] == b.head[1]; };
    for (auto run = records.begin(); run != records.end();) {
        auto end = std::find_if_not(run + 1, records.end(), [&](const SortRecord& item) { return same_head(item, *run); });
        if (end - run > 1) {
            std::stable_sort(run, end, [&](const SortRecord& a, const SortRecord& b) {
                return compare_key_tails(a, b, names) < 0;
            });
        }
        run = end;
    }
}

// The working buffers of a listing, kept by each thread between calls: a large folder
// otherwise takes fresh memory from the system on every scan (megabytes for 100,000
// names), and touching fresh pages costs more than all the sorting. They hold what the
// largest folder listed on that thread needed.
struct ScanBuffers {
    std::vector<SortRecord> records, spare;
    std::string names;
    std::string key;
};

ScanBuffers& scan_buffers() {
    thread_local ScanBuffers buffers;
    return buffers;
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

    // One flat buffer holds every name while listing, so a large folder costs a handful of
    // allocations until the entries are built. The key of an ASCII name is the name with
    // A-Z lowered (all that the full lower-casing changes in ASCII), made where it is
    // needed; any other name has its key stored right after it.
    ScanBuffers& buffers = scan_buffers();
    std::vector<SortRecord>& listed = buffers.records;
    std::string& names = buffers.names;
    listed.clear();
    names.clear();
    std::string_view raw_name;
    while (listing->next(raw_name)) {
        SortRecord item;
        item.name_offset = static_cast<std::uint32_t>(names.size());
        item.name_not_utf8 = listing->name_lossy();
        if (is_ascii(raw_name)) {
            names += raw_name;
            item.name_size = static_cast<std::uint16_t>(raw_name.size());
            item.key_size = kLoweredName;
            item.head[0] = lower_ascii_chunk(key_chunk(raw_name, 0));
            item.head[1] = lower_ascii_chunk(key_chunk(raw_name, 8));
        } else {
            if (!append_valid_utf8(names, raw_name)) item.name_not_utf8 = true;
            item.name_size = static_cast<std::uint16_t>(names.size() - item.name_offset);
            std::string& key = buffers.key;
            key.clear();
            append_lower_case_key(key, std::string_view(names).substr(item.name_offset, item.name_size));
            names += key;
            item.key_size = static_cast<std::uint16_t>(key.size());
            item.head[0] = key_chunk(key, 0);
            item.head[1] = key_chunk(key, 8);
        }
        listed.push_back(item);
    }

    sort_records(listed, buffers.spare, names);

    std::vector<MediaEntry> entries;
    entries.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // The names are read in sorted order, that is all over the buffer: ask for the
        // next ones early so that they are at hand.
        if (i + 8 < listed.size()) __builtin_prefetch(names.data() + listed[i + 8].name_offset);
        entries.push_back(MediaEntry{std::string(names, listed[i].name_offset, listed[i].name_size), std::string(prefix),
                                     listed[i].name_not_utf8 != 0});
    }
    return entries;
}

std::string MediaEntry::relative_path() const {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    return path.append(folder).append("/").append(name);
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

std::string scan_answer_text(const PlayRootScan& scan) {
    std::string text;
    text.reserve(64 + (scan.videos.size() + scan.images.size()) * 128);
    const auto entries = [&](const char* key, const std::vector<MediaEntry>& list) {
        text += key;
        text += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) text += ',';
            text += "{\"name\":";
            append_json_string(text, list[i].name);
            text += ",\"relative_path\":";
            append_json_string(text, list[i].relative_path());
            if (list[i].name_not_utf8) text += ",\"name_not_utf8\":true";
            text += '}';
        }
        text += ']';
    };
    entries("{\"videos\":", scan.videos);
    entries(",\"images\":", scan.images);
    text += '}';
    return text;
}

}  // namespace brivo::play_root
