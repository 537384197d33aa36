/*
 * Implements the platform functions for POSIX systems: paths split only on "/", error texts from
 * strerror_r, the configuration folder from GLib, folder creation through std::filesystem, and a
 * media listing over a directory stream. MediaListing keeps its open DIR in State, so a listing
 * exists only after open succeeded, and it closes the stream when the listing is destroyed. Each
 * name that next gives points into the entry readdir returned, so it holds only until the next
 * call. Every function that passes a path to a C call first refuses one containing a NUL, which
 * the C string would cut short.
 */
#include "platform/platform.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <glib.h>

#include "common/unique_handle.hpp"

namespace brivo::platform {

bool is_system_path_separator(char c) { return c == '/'; }

std::string os_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* message = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

std::string user_config_dir() { return g_get_user_config_dir(); }

Result<std::monostate, std::string> create_folders(const std::string& path) {
    // A path with an embedded NUL would reach the system as a shorter, different path, so it fails
    // as an invalid argument before any call.
    if (has_nul(path)) return Failure{os_error_text(EINVAL)};
    std::error_code error;
    // create_directories returns false for a folder that already exists; only `error` decides
    // failure, so an existing folder succeeds.
    std::filesystem::create_directories(path, error);
    if (error) return Failure{os_error_text(error.value())};
    return std::monostate{};
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool absolute_paths_have_prefixes() { return false; }

std::string join_path(std::string_view base, std::string_view name) {
    std::string joined(base);
    // An empty base gives the name alone, not "/name"; "a" and "a/" both give "a/name".
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a directory; a failing stat (missing, no
    // rights) gives false.
    return !has_nul(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The decision that the Windows listing makes from its attribute bits: directories and
// symbolic links are not media; everything else (sockets, fifos, devices included) is.
// Only file systems that leave d_type unknown cost an lstat.
bool is_media_entry(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
        case DT_LNK:
            return false;
        // Only here is the entry looked up, relative to the open directory and without following a
        // link; an entry that vanished meanwhile is skipped.
        case DT_UNKNOWN: {
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
            return !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
        }
        default:
            return true;
    }
}

}  // namespace

struct MediaListing::State {
    // Closes the stream when the listing is destroyed or moved over.
    UniqueHandle<DIR*, FreeWith<::closedir>> dir;
};

MediaListing::MediaListing(std::unique_ptr<State> state) : state_(std::move(state)) {}
MediaListing::MediaListing(MediaListing&&) noexcept = default;
MediaListing& MediaListing::operator=(MediaListing&&) noexcept = default;
MediaListing::~MediaListing() = default;

std::optional<MediaListing> MediaListing::open(const std::string& folder) {
    if (has_nul(folder)) return std::nullopt;
    auto state = std::make_unique<State>();
    state->dir.reset(::opendir(folder.c_str()));
    if (!state->dir) return std::nullopt;
    return MediaListing(std::move(state));
}

bool MediaListing::next(std::string_view& name) {
    // readdir gives null both at the end and on an error, so a failing listing simply ends.
    while (const dirent* entry = ::readdir(state_->dir.get())) {
        const char* entry_name = entry->d_name;
        // Skips exactly "." and ".."; names such as ".hidden" or "..x" are still listed.
        if (entry_name[0] == '.' && (entry_name[1] == 0 || (entry_name[1] == '.' && entry_name[2] == 0)))
            continue;
        if (!is_media_entry(state_->dir.get(), *entry)) continue;
        // The view points into readdir's entry, which the next readdir may overwrite.
        name = entry_name;
        return true;
    }
    return false;
}

bool MediaListing::name_lossy() const { return false; }

}  // namespace brivo::platform
