#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/result.hpp"
#include "playlist/records.hpp"
#include "playlist/version_stamp.hpp"

namespace brivo::playlist {

// Gives every item without an id one: the base name of its file, followed by "(2)", "(3)"…
// while that is taken. Ids written in the file are reserved first, wherever they stand.
PlaylistFile assign_ids(RawPlaylistFile raw);

// Why a playlist could not be loaded. `not_a_file` marks a playlist.brv that is something
// else (a folder, a FIFO, a link to nothing…): the play-root cannot be opened until the
// author moves it away, and the editor says so rather than start from an empty playlist
// that could never be saved there.
struct LoadFailure {
    std::string message;
    bool not_a_file = false;
};

// The largest playlist.brv that is read: far above what thousands of items take (10,000 take
// about 5 MB), low enough that a stray huge file cannot take the memory and minutes a read
// would cost.
inline constexpr std::uint64_t kMaxPlaylistBytes = 256ull * 1024 * 1024;

// The playlist of the play-root: an empty one when playlist.brv is missing; otherwise the
// file as read, or the reason it cannot be read. `stamp`, when given, receives the version
// of what was read, for the save that follows.
Result<PlaylistFile, LoadFailure> load_playlist_file(const std::string& play_root, VersionStamp* stamp = nullptr);

// Writes `file` as the play-root's playlist.brv, tagged with `authored_with`, when the save
// check finds nothing. Fails with the check's messages, or with one text when the file
// cannot be written; either way the file on disk stays as it was.
Result<std::monostate, std::vector<std::string>> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                                    std::string authored_with);

// A save refused for its content or its disk (`problems`, as above), or because
// playlist.brv is no longer the version the editor loaded: then `changed_on_disk` holds the
// stamp of what stands there now, for a save that overwrites it knowingly, and `problems`
// the one text that says so.
struct SaveFailure {
    std::vector<std::string> problems;
    std::optional<VersionStamp> changed_on_disk;
};

inline constexpr const char* kChangedOnDiskText = "playlist.brv was changed by another program since it was opened.";

// As above, and only while playlist.brv is still the version `expected` describes, checked
// just before the new content takes its place. Answers the stamp of the file written.
Result<VersionStamp, SaveFailure> save_playlist_file(const std::string& play_root, PlaylistFile file,
                                                     std::string authored_with, const VersionStamp& expected);

}  // namespace brivo::playlist
