#pragma once

// The few operating-system functions the back end needs. Each has one implementation
// per system in this folder; nothing else in the back end includes OS headers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"

#include "common/path_text.hpp"  // has_nul: such a path names nothing here

namespace brivo::platform {

// Whether `c` separates the components of a path on this system: "/" everywhere, and "\"
// as well on Windows. Elsewhere "\" is an ordinary character of a file name.
bool is_system_path_separator(char c);

// The system's message for an error number followed by " (os error N)".
std::string os_error_text(int error_number);

// The user's configuration folder (XDG_CONFIG_HOME or its default on Linux).
std::string user_config_dir();

// Creates the folder `path` and any missing parents; an existing folder is fine. The
// failure is the system's text for the step that failed.
Result<std::monostate, std::string> create_folders(const std::string& path);

// True when `path` is absolute by the system's rules: "/" at the start on POSIX systems;
// a drive with a root ("C:\"), a share ("\\server\share") or a "\\?\" or "\\.\" prefix on Windows.
bool is_absolute(std::string_view path);

// True where absolute paths begin with a drive, share or "\\?\" prefix (Windows),
// false where they begin with "/".
bool absolute_paths_have_prefixes();

// `base` and `name` with exactly one separator between them.
std::string join_path(std::string_view base, std::string_view name);

// True when `path` names a directory, following links. Any error counts as false.
bool is_directory(const std::string& path);

// One pass over a folder's direct entries, yielding only media files: entries that are
// neither directories nor links that stand for another object by name. The decision uses
// only what the listing itself reports, so a large folder costs one pass and no queries.
class MediaListing {
public:
    // Nothing when the folder cannot be listed.
    static std::optional<MediaListing> open(const std::string& folder);

    MediaListing(MediaListing&&) noexcept;
    MediaListing& operator=(MediaListing&&) noexcept;
    ~MediaListing();

    // The next media file's name, or false at the end. Entries that cannot be read are
    // skipped; a listing that fails midway simply ends. The view stays valid until the
    // next call. Names are the system's own bytes and may not be valid UTF-8.
    bool next(std::string_view& name);

    // Whether the name last given lost characters on its way to UTF-8: on Windows an
    // unpaired surrogate, given as U+FFFD. POSIX names come as their raw bytes, which the
    // caller checks itself; there this is always false.
    bool name_lossy() const;

private:
    struct State;
    explicit MediaListing(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivo::platform
