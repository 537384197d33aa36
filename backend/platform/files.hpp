#pragma once

// Reading and replacing whole files. Texts of failures are the system's messages
// (see os_error_text).

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.hpp"

namespace brivo::platform {

// True when `path` names a regular file, following links. Any error counts as false.
bool is_regular_file(const std::string& path);

// What tells one state of a file from another without reading it: its size, its last change
// to the nanosecond as the file system keeps it, and which file it is (device and inode; on
// Windows the volume and the file's index). A file put in the place of another by a rename
// counts as another even when size and time agree.
struct FileVersion {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t volume = 0;
    std::uint64_t file_id = 0;

    bool operator==(const FileVersion&) const = default;
};

// The version of what stands at `path` now, following links: nothing when nothing is there
// (a dangling link included); the system's text when it cannot be told.
Result<std::optional<FileVersion>, std::string> file_version(const std::string& path);

// What a path names, following links, told apart where an author needs to hear which it is.
enum class FileKind {
    nothing,        // no such file, or the folder holding it is missing
    regular,
    folder,
    pipe,           // a FIFO, or a named pipe on Windows
    device,
    socket,
    link_loop,      // links that lead back to themselves
    dangling_link,  // a link to something that does not exist
    other,          // anything else, or what could not be looked at
};
FileKind file_kind(const std::string& path);

// The whole content of the regular file at `path` (following links), when it holds at most
// `max_size` bytes. Anything else fails without waiting: a FIFO, a device, a folder, or a
// file larger than the limit. `version`, when given, receives the version of the file read,
// taken from the same open file, so that it describes exactly the bytes answered unless the
// file was written while it was read.
Result<std::string, std::string> read_file(const std::string& path,
                                           std::uint64_t max_size = std::numeric_limits<std::uint64_t>::max(),
                                           FileVersion* version = nullptr);

// What replace_file does besides writing, for callers that must not overwrite a change they
// have not seen.
struct ReplaceCheck {
    // Runs after the new content is written and flushed beside the file, just before it takes
    // the file's place, with the path that will be replaced (links followed). A text refuses
    // the replacement: the call then fails with that text and leaves the old file as it was.
    std::function<std::optional<std::string>(const std::string& target)> before_replacing;
    // Receives the version of the new file once it is in place.
    FileVersion* written = nullptr;
};

// Replaces the content of `path` with `bytes`, creating the file when it is missing. The
// bytes go to a temporary file beside it, are flushed to the disk, and the temporary file
// is then renamed over `path`: a reader sees the old content or the new, never a part, and
// a failure at any step leaves the old file whole. An existing file keeps what belongs to
// it rather than to its content (its permissions; on Windows its attributes, ACL and
// alternate streams); one that may not be written, read-only on Windows, or a folder in its
// place fails the call untouched.
//
// When `path` is a symbolic link, the file it leads to is replaced, in that file's own
// folder, and the link stays. Temporary files that an earlier save left beside the file
// when its process ended midway are removed first.
Result<std::monostate, std::string> replace_file(const std::string& path, std::string_view bytes,
                                                 const ReplaceCheck& check = {});

// A regular file open for reading by position, so that several readers share nothing
// (the media service answers byte ranges from it on several threads).
class ReadOnlyFile {
public:
    enum class Refusal { missing, forbidden };

    // The file at `path`: `missing` when there is none or it is not a regular file,
    // `forbidden` when the system refuses access. Never blocks, even on a FIFO.
    static Result<ReadOnlyFile, Refusal> open(const std::string& path);

    ReadOnlyFile(ReadOnlyFile&&) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) noexcept;
    ~ReadOnlyFile();

    std::uint64_t size() const;
    // The last change of the content, in nanoseconds since 1970 (UTC), as the system
    // reported it when the file was opened.
    std::int64_t modified_ns() const;
    // Up to `count` bytes at `offset`; 0 at the end of the file or on a read error.
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t count) const;
#ifndef _WIN32
    // The open descriptor, for a library that reads the file itself; it stays this object's.
    // Its reading position is the library's: read_at does not use it.
    int descriptor() const;
#endif

private:
    struct State;
    explicit ReadOnlyFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// An exclusive advisory lock on the file at `path` (created when missing), held until the
// object goes: processes and threads that read, change and replace a file under the same
// lock file take turns and lose none of each other's changes. The lock file sits beside
// the data rather than being the data, because a replaced file is a new file that an old
// lock would not cover. `acquire` waits for the lock.
class FileLock {
public:
    static Result<FileLock, std::string> acquire(const std::string& path);

    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    ~FileLock();

private:
    struct State;
    explicit FileLock(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivo::platform
