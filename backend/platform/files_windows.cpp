#include "platform/files.hpp"

#include <atomic>

#include "platform/platform.hpp"
#include "platform/save_temporaries.hpp"
#include "platform/windows.hpp"

namespace brivo::platform {

namespace {

Failure<std::string> os_failure(DWORD code) { return Failure{os_error_text(static_cast<int>(code))}; }

std::size_t last_separator(std::string_view path) { return path.find_last_of("/\\"); }

DWORD write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return ::GetLastError();
        bytes.remove_prefix(written);
    }
    return 0;
}

std::int64_t unix_ns(const FILETIME& time) {
    // 100 ns ticks since 1601.
    const auto ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - 116'444'736'000'000'000) * 100;
}

FileVersion version_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileVersion{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                       unix_ns(info.ftLastWriteTime), info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool nothing_there(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

Result<std::optional<FileVersion>, std::string> file_version(const std::string& path) {
    if (has_nul(path)) return os_failure(ERROR_INVALID_NAME);
    KernelHandle file = open_for_attributes(path);
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        if (nothing_there(error)) return std::optional<FileVersion>();
        return os_failure(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return os_failure(::GetLastError());
    return std::optional<FileVersion>(version_of(info));
}

FileKind file_kind(const std::string& path) {
    if (has_nul(path)) return FileKind::nothing;  // such a path names nothing here
    // The entry itself, not what it leads to: only so can a link to nothing be told from nothing.
    const DWORD attributes = ::GetFileAttributesW(to_utf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return nothing_there(::GetLastError()) ? FileKind::nothing : FileKind::other;
    KernelHandle file = open_for_attributes(path);
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FileKind::other;
        if (error == ERROR_CANT_RESOLVE_FILENAME) return FileKind::link_loop;
        return nothing_there(error) ? FileKind::dangling_link : FileKind::other;
    }
    switch (::GetFileType(file.get())) {
        case FILE_TYPE_DISK: break;
        case FILE_TYPE_PIPE: return FileKind::pipe;
        case FILE_TYPE_CHAR: return FileKind::device;
        default: return FileKind::other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return FileKind::other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::folder : FileKind::regular;
}

bool is_regular_file(const std::string& path) {
    KernelHandle file = open_for_attributes(path);
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(file.get(), &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Result<std::string, std::string> read_file(const std::string& path, std::uint64_t max_size, FileVersion* version) {
    if (has_nul(path)) return os_failure(ERROR_INVALID_NAME);
    KernelHandle file(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return os_failure(::GetLastError());
    // A pipe or a console device may never end or may wait for a writer.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return os_failure(ERROR_INVALID_PARAMETER);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return os_failure(::GetLastError());
    if (static_cast<std::uint64_t>(size.QuadPart) > max_size) return os_failure(ERROR_FILE_TOO_LARGE);
    if (version) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(file.get(), &info)) return os_failure(::GetLastError());
        *version = version_of(info);
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return os_failure(::GetLastError());
        if (got == 0) break;
        // The file may grow while it is read.
        if (content.size() + got > max_size) return os_failure(ERROR_FILE_TOO_LARGE);
        content.append(buffer, got);
    }
    return content;
}

namespace {

// Where a link at `path` finally leads; `path` itself when it is no link. Any reparse point
// counts (not only those tagged as links, as Wine reports no tags): for one that is no link,
// the system names the file itself. Unlike on POSIX systems the target must exist, since
// the system resolves the chain only for an object it can open: a dangling link is
// refused rather than replaced.
Result<std::string, std::string> final_target(const std::string& path) {
    WIN32_FIND_DATAW entry{};
    FindHandle find(::FindFirstFileExW(to_utf16(path).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0));
    if (!find.valid() || !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    KernelHandle target = open_for_attributes(path);
    if (!target.valid()) return os_failure(::GetLastError());
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(target.get(), resolved.data(),
                                                         static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
        if (length == 0) return os_failure(::GetLastError());
        if (length < resolved.size()) {
            resolved.resize(length);
            return to_utf8(resolved);
        }
        resolved.resize(length);
    }
}

bool process_has_ended(DWORD process) {
    // OpenProcess answers null, not INVALID_HANDLE_VALUE, when it fails.
    UniqueHandle<HANDLE, FreeWith<::CloseHandle>> handle(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    if (!handle.valid()) {
        // Access denied means a process of another user runs under that number.
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exit_code = 0;
    return ::GetExitCodeProcess(handle.get(), &exit_code) && exit_code != STILL_ACTIVE;
}

// A save that was ended midway (the process killed, the machine off) leaves its temporary
// file. One whose writer is no longer running is stale; so is any older than a day, in case
// the number has been given to another process since. A save running now in another
// process keeps its file.
void remove_stale_temporaries(const std::string& folder, const std::string& name) {
    const std::wstring pattern = to_utf16(join_path(folder, "." + name + std::string(kTemporaryMark) + "*"));
    WIN32_FIND_DATAW entry{};
    FindHandle find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
    if (!find.valid()) return;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const std::uint64_t day = 24ull * 60 * 60 * 10'000'000;  // in 100 ns
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string entry_name = to_utf8(entry.cFileName);
        auto writer = temporary_writer(entry_name, name);
        if (!writer || *writer < 0 || *writer > 0xFFFFFFFFll) continue;
        const auto process = static_cast<DWORD>(*writer);
        const bool writer_gone = process != ::GetCurrentProcessId() && process_has_ended(process);
        if (writer_gone || ticks(entry.ftLastWriteTime) + day < ticks(now))
            ::DeleteFileW(to_utf16(join_path(folder, entry_name)).c_str());
    } while (::FindNextFileW(find.get(), &entry));
}

// Puts `replacement` in the place of the existing file `target`, which keeps what belongs to
// the file rather than to its content: its ACL, attributes (hidden, archive…), alternate
// data streams, creation time and short name. A rename would put the new file's own in
// their place. What cannot be carried over (a file system without ACLs, no right to set
// one) is left behind rather than failing the save, as a rename would have done.
//
// The old file is moved to `backup` on the way, so that no failure can lose it: without a
// backup the system may already have removed it when moving the new file in fails. The
// error code, or 0; on failure the old file is back at `target` and `replacement` remains.
DWORD replace_keeping_metadata(const std::wstring& target, const std::wstring& replacement,
                               const std::wstring& backup) {
    if (!::ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(),
                        REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        const DWORD error = ::GetLastError();
        // The one failure that leaves the old file under the backup name.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) ::MoveFileExW(backup.c_str(), target.c_str(), 0);
        return error;
    }
    ::DeleteFileW(backup.c_str());
    // The replacement has no write-through of its own; flushing the file under its new name
    // is the nearest to it. Best effort: the content is in place whatever this answers.
    KernelHandle saved(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (saved) ::FlushFileBuffers(saved.get());
    return 0;
}

}  // namespace

Result<std::monostate, std::string> replace_file(const std::string& link_or_path, std::string_view bytes,
                                                 const ReplaceCheck& check) {
    if (has_nul(link_or_path)) return os_failure(ERROR_INVALID_NAME);
    // Moving onto a link would replace the link; a link shared on purpose (one playlist for
    // several play-roots) must go on leading to the new content.
    auto resolved = final_target(link_or_path);
    if (!resolved) return Failure{std::move(resolved.error())};
    const std::string& path = resolved.value();
    const std::wstring target = to_utf16(path);
    // The move below would put a new file where a folder stands only to fail late;
    // refuse a folder at once, as opening it for writing would.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return os_failure(ERROR_ACCESS_DENIED);
    // Read-only is how Windows users and their administrators say "do not change this
    // file", and every editor of theirs refuses to save over it: so do we, before any
    // temporary file is written, rather than carry the mark over to new content.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return os_failure(ERROR_ACCESS_DENIED);

    const std::size_t separator = last_separator(path);
    const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);

    remove_stale_temporaries(folder, name);
    // The new file starts with the old one's hidden, system and archive marks, so that they
    // hold even where the replacement below does not carry them over (Wine's does not).
    constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    const DWORD carried = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kCarried;
    static std::atomic<unsigned> counter{0};
    std::wstring temporary;
    KernelHandle file;
    // The name is unique to this process; CREATE_NEW guards against leftovers of others.
    for (int attempt = 0; !file.valid() && attempt < 100; ++attempt) {
        temporary = to_utf16(join_path(folder, temporary_name(name, ::GetCurrentProcessId(), counter.fetch_add(1))));
        file = KernelHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          carried ? carried : FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return os_failure(::GetLastError());
    }
    if (!file.valid()) return os_failure(ERROR_FILE_EXISTS);

    const auto abandon = [&](DWORD code) {
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return os_failure(code);
    };
    if (DWORD error = write_all(file.get(), bytes)) return abandon(error);
    if (!::FlushFileBuffers(file.get())) return abandon(::GetLastError());
    if (DWORD error = close_now(file)) return abandon(error);
    if (check.before_replacing) {
        if (auto refusal = check.before_replacing(path)) {
            ::DeleteFileW(temporary.c_str());
            return Failure{std::move(*refusal)};
        }
    }
    // The replacement below may keep the old file's identity rather than the new one's, so the
    // version is read from the file in place. A write by another program in the moment
    // between would pass for ours; the window is as short as it can be made here. The save
    // has happened whatever this finds: a version that cannot be read is left as one that
    // matches no file, so that the next check asks rather than overwrites.
    const auto note_written = [&]() -> Result<std::monostate, std::string> {
        if (check.written) {
            auto version = file_version(path);
            *check.written = version && version.value() ? *version.value() : FileVersion{};
        }
        return std::monostate{};
    };
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Write-through: the call returns once the rename itself is on the disk.
        if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return abandon(::GetLastError());
        return note_written();
    }
    const std::wstring backup =
        to_utf16(join_path(folder, temporary_name(name, ::GetCurrentProcessId(), counter.fetch_add(1))));
    if (DWORD error = replace_keeping_metadata(target, temporary, backup)) return abandon(error);
    return note_written();
}

struct ReadOnlyFile::State {
    KernelHandle file;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

// Closing the handle releases the lock.
struct FileLock::State {
    KernelHandle file;
};

Result<FileLock, std::string> FileLock::acquire(const std::string& path) {
    if (has_nul(path)) return os_failure(ERROR_INVALID_NAME);
    KernelHandle file(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return os_failure(::GetLastError());
    OVERLAPPED whole{};
    if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        return os_failure(::GetLastError());
    }
    return FileLock(std::make_unique<State>(State{std::move(file)}));
}

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

Result<ReadOnlyFile, ReadOnlyFile::Refusal> ReadOnlyFile::open(const std::string& path) {
    if (has_nul(path)) return Failure{Refusal::missing};
    auto state = std::make_unique<State>();
    state->file.reset(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!state->file) return Failure{::GetLastError() == ERROR_ACCESS_DENIED ? Refusal::forbidden : Refusal::missing};
    LARGE_INTEGER size{};
    if (::GetFileType(state->file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(state->file.get(), &size))
        return Failure{Refusal::missing};
    state->size = static_cast<std::uint64_t>(size.QuadPart);
    FILETIME written{};
    if (::GetFileTime(state->file.get(), nullptr, nullptr, &written)) {
        // 100 ns ticks since 1601.
        const auto ticks = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        state->modified_ns = (ticks - 116'444'736'000'000'000) * 100;
    }
    return ReadOnlyFile(std::move(state));
}

std::uint64_t ReadOnlyFile::size() const { return state_->size; }

std::int64_t ReadOnlyFile::modified_ns() const { return state_->modified_ns; }

std::size_t ReadOnlyFile::read_at(std::uint64_t offset, char* buffer, std::size_t count) const {
    // An explicit offset per read: the handle's own position is shared by all readers.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    return ::ReadFile(state_->file.get(), buffer, wanted, &got, &at) ? got : 0;
}

}  // namespace brivo::platform
