#pragma once

// Which version of playlist.brv an editor was given, handed back when it saves, so that a
// save never overwrites a change the author has not seen (another window, another author on
// a shared folder, any other program).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace brivo::playlist {

struct VersionStamp {
    // Nothing: there was no playlist.brv, so a save creates it.
    std::optional<platform::FileVersion> file;
    // Only where the file's time may not move with a change: a file system that keeps whole
    // seconds, or a file changed so recently that a further change can still share its time.
    std::optional<std::uint64_t> content_hash;

    bool operator==(const VersionStamp&) const = default;
};

// The stamp of `content`, read from a file of `version`, at `now_ns` (nanoseconds since 1970).
VersionStamp stamp_of(const platform::FileVersion& version, std::string_view content, std::int64_t now_ns);
VersionStamp stamp_of(const platform::FileVersion& version, std::string_view content);

// The stamp as the page keeps it: a short text with no meaning to anyone but the back end.
std::string version_stamp_text(const VersionStamp& stamp);
// Nothing for a text that no version_stamp_text wrote.
std::optional<VersionStamp> parse_version_stamp(std::string_view text);

// Whether what stands at `path` now is the version `stamp` describes. A content hash in the
// stamp is checked by reading the file; a file that cannot be read then counts as changed.
// The failure is the system's text when the path cannot be looked at.
Result<bool, std::string> still_matches(const VersionStamp& stamp, const std::string& path);

// The stamp of what stands at `path` now (read in full when its times need a content hash).
Result<VersionStamp, std::string> current_stamp(const std::string& path);

}  // namespace brivo::playlist
