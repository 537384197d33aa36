/*
 * Describes a playlist file's version by its FileVersion and, only where the file's time may fail
 * to move on a change, an FNV-1a hash of its content. It also converts such a stamp to and from a
 * colon-separated text. current_stamp and stamp_of create stamps; still_matches checks one against
 * the path, reading the content only when the stamp carries a hash. needs_hash is the single rule
 * that decides when a hash is taken.
 */
#include "playlist/version_stamp.hpp"

#include <charconv>
#include <chrono>
#include <limits>
#include <vector>

#include "common/fnv1a.hpp"

namespace brivo::playlist {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// Longer than the coarsest time a file system keeps (two seconds on FAT), so that a change
// after this long can no longer carry the same time as the version read.
constexpr std::int64_t kRecent = 3 * kSecond;

// An exact whole second hints at a file system that keeps only seconds. A time less than kRecent
// before now could still be shared by a later change. For example, a file modified at 5.0 s is
// always hashed; one modified at 5.2 s is hashed at now = 6.0 s (0.8 s old) but not at 9.0 s.
bool needs_hash(const platform::FileVersion& version, std::int64_t now_ns) {
    return version.modified_ns % kSecond == 0 || now_ns - version.modified_ns < kRecent;
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Always returns at least one part. Empty text gives one empty part, and a trailing separator
// gives a trailing empty part; "1:-" gives {"1", "-"}.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

template <class T>
bool parse_number(std::string_view text, T& value, int base = 10) {
    // Rejects empty text, a leading '+' and any unparsed tail. from_chars itself fails when the
    // value overflows T, which also rejects the text.
    if (text.empty() || text.front() == '+') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// Version 1 of the text: "1:-" for no file, else "1:size:time:volume:id:hash", the hash in
// hexadecimal or "-" when the stamp has none.
constexpr std::string_view kFormat = "1";

}  // namespace

VersionStamp stamp_of(const platform::FileVersion& version, std::string_view content, std::int64_t now) {
    VersionStamp stamp{version, std::nullopt};
    if (needs_hash(version, now)) stamp.content_hash = fnv1a_64(content);
    return stamp;
}

VersionStamp stamp_of(const platform::FileVersion& version, std::string_view content) {
    return stamp_of(version, content, now_ns());
}

std::string version_stamp_text(const VersionStamp& stamp) {
    std::string text(kFormat);
    if (!stamp.file) return text + ":-";
    const auto& file = *stamp.file;
    // Seventeen bytes hold the most digits a 64-bit hash can have in hexadecimal, sixteen, plus
    // the terminator. With no hash the buffer stays "-". A hash of 0xff writes "ff" and then '\0'.
    char hash[17] = "-";
    if (stamp.content_hash) {
        const auto end = std::to_chars(hash, hash + 16, *stamp.content_hash, 16).ptr;
        *end = '\0';
    }
    // For example, size 120, time 5000000000, volume 3, id 42 and hash 0xff give
    // "1:120:5000000000:3:42:ff".
    return text + ":" + std::to_string(file.size) + ":" + std::to_string(file.modified_ns) + ":" +
           std::to_string(file.volume) + ":" + std::to_string(file.file_id) + ":" + hash;
}

std::optional<VersionStamp> parse_version_stamp(std::string_view text) {
    const auto parts = split(text, ':');
    if (parts.empty() || parts[0] != kFormat) return std::nullopt;
    // "1:-" is the only accepted two-part text, the stamp of no file. Any other text must have all
    // six parts.
    if (parts.size() == 2 && parts[1] == "-") return VersionStamp{};
    if (parts.size() != 6) return std::nullopt;
    platform::FileVersion file;
    if (!parse_number(parts[1], file.size) || !parse_number(parts[2], file.modified_ns) ||
        !parse_number(parts[3], file.volume) || !parse_number(parts[4], file.file_id))
        return std::nullopt;
    VersionStamp stamp{file, std::nullopt};
    if (parts[5] != "-") {
        std::uint64_t hash = 0;
        // More than sixteen digits cannot come from a 64-bit hash, so such text is refused before
        // parsing.
        if (parts[5].size() > 16 || !parse_number(parts[5], hash, 16)) return std::nullopt;
        stamp.content_hash = hash;
    }
    return stamp;
}

Result<bool, std::string> still_matches(const VersionStamp& stamp, const std::string& path) {
    auto now = platform::file_version(path);
    if (!now) return Failure{std::move(now.error())};
    // The optional versions are compared, so a missing file matches only a no-file stamp, and a
    // file that has since appeared fails one.
    if (now.value() != stamp.file) return false;
    if (!stamp.file || !stamp.content_hash) return true;
    auto content = platform::read_file(path);
    return content && fnv1a_64(content.value()) == *stamp.content_hash;
}

Result<VersionStamp, std::string> current_stamp(const std::string& path) {
    auto now = platform::file_version(path);
    if (!now) return Failure{std::move(now.error())};
    if (!now.value()) return VersionStamp{};
    // When the time can be relied on, the version alone is the stamp and the file is not read.
    if (!needs_hash(*now.value(), now_ns())) return VersionStamp{now.value(), std::nullopt};
    platform::FileVersion read_version;
    // The version is taken again from the read itself, so the hash and the version describe the
    // same bytes even if the file changed after the first look.
    auto content = platform::read_file(path, std::numeric_limits<std::uint64_t>::max(), &read_version);
    // What cannot be read (a FIFO in the file's place) is stamped by its version alone.
    if (!content) return VersionStamp{now.value(), std::nullopt};
    // stamp_of decides again from that newer version whether the hash is kept.
    return stamp_of(read_version, content.value());
}

}  // namespace brivo::playlist
