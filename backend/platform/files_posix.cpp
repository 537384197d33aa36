#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <optional>

#include "common/unique_handle.hpp"
#include "platform/file_descriptor_posix.hpp"
#include "platform/platform.hpp"
#include "platform/save_temporaries.hpp"

namespace brivo::platform {

namespace {

// Closes now, so that a failing close can be reported; returns its errno or 0.
int close_now(FileDescriptor& file) { return ::close(file.release()) == 0 ? 0 : errno; }

Failure<std::string> os_failure(int error_number) { return Failure{os_error_text(error_number)}; }

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Where a link at `path` finally leads, following a chain of links; `path` itself when it
// is no link. The target need not exist: the write then creates it.
Result<std::string, std::string> final_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0) return os_failure(errno);
        if (static_cast<std::size_t>(size) >= target.size()) return os_failure(ENAMETOOLONG);  // changed meanwhile
        target.resize(static_cast<std::size_t>(size));
        if (target.empty()) return os_failure(ENOENT);
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return os_failure(ELOOP);
}

// A save that was ended midway (the process killed, the machine off) leaves its temporary
// file. One whose writer is no longer running is stale; so is any older than a day, in case
// the number has been given to another process since. A save running now in another
// process keeps its file.
void remove_stale_temporaries(const std::string& folder, const std::string& name) {
    UniqueHandle<DIR*, FreeWith<::closedir>> listing(::opendir(folder.c_str()));
    if (!listing) return;
    DIR* dir = listing.get();
    const std::time_t day_ago = std::time(nullptr) - 24 * 60 * 60;
    while (const dirent* entry = ::readdir(dir)) {
        auto writer = temporary_writer(entry->d_name, name);
        if (!writer) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        const bool writer_gone = *writer != ::getpid() && ::kill(static_cast<pid_t>(*writer), 0) != 0 && errno == ESRCH;
        if (writer_gone || info.st_mtime < day_ago) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
}

FileVersion version_of(const struct stat& info) {
    return FileVersion{static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                       static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

Result<std::optional<FileVersion>, std::string> file_version(const std::string& path) {
    if (has_nul(path)) return os_failure(EINVAL);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileVersion>();
        return os_failure(errno);
    }
    return std::optional<FileVersion>(version_of(info));
}

FileKind file_kind(const std::string& path) {
    if (has_nul(path)) return FileKind::nothing;  // such a path names nothing here
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) return FileKind::regular;
        if (S_ISDIR(info.st_mode)) return FileKind::folder;
        if (S_ISFIFO(info.st_mode)) return FileKind::pipe;
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::device;
        if (S_ISSOCK(info.st_mode)) return FileKind::socket;
        return FileKind::other;
    }
    const int error = errno;
    if (error == ELOOP) return FileKind::link_loop;
    if (error != ENOENT && error != ENOTDIR) return FileKind::other;
    struct stat link {};
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return FileKind::dangling_link;
    return FileKind::nothing;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return !has_nul(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<std::string, std::string> read_file(const std::string& path, std::uint64_t max_size, FileVersion* version) {
    if (has_nul(path)) return os_failure(EINVAL);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return os_failure(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_failure(errno);
    if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return os_failure(EINVAL);
    if (static_cast<std::uint64_t>(info.st_size) > max_size) return os_failure(EFBIG);
    if (version) *version = version_of(info);
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (content.size() + static_cast<std::size_t>(got) > max_size) return os_failure(EFBIG);
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

Result<std::monostate, std::string> replace_file(const std::string& link_or_path, std::string_view bytes,
                                                 const ReplaceCheck& check) {
    if (has_nul(link_or_path)) return os_failure(EINVAL);
    // Renaming over a link would replace the link; a link shared on purpose (one playlist
    // for several play-roots) must go on leading to the new content.
    auto resolved = final_target(link_or_path);
    if (!resolved) return Failure{std::move(resolved.error())};
    const std::string& path = resolved.value();
    // rename() would quietly replace a file that the user made read-only; refuse what we
    // could not write in place.
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return os_failure(EISDIR);
    if (exists && S_ISREG(existing.st_mode)) {
        FileDescriptor probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (!probe.valid()) return os_failure(errno);
    }

    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    remove_stale_temporaries(folder, name);
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    // The name is unique to this process; O_EXCL guards against leftovers of others.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = join_path(folder, temporary_name(name, static_cast<unsigned long>(::getpid()), counter.fetch_add(1)));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return os_failure(errno);
    }
    if (fd < 0) return os_failure(EEXIST);
    FileDescriptor file(fd);

    const auto abandon = [&](int error_number) {
        if (file.valid()) close_now(file);
        ::unlink(temporary.c_str());
        return os_failure(error_number);
    };
    if (exists && S_ISREG(existing.st_mode)) ::fchmod(file.get(), existing.st_mode & 07777);
    if (int error = write_all(file.get(), bytes)) return abandon(error);
    if (::fsync(file.get()) != 0) return abandon(errno);
    // Taken from the file itself: a rename keeps its identity and time, and another
    // program's write after the rename must not pass for ours.
    struct stat written {};
    if (check.written && ::fstat(file.get(), &written) != 0) return abandon(errno);
    if (int error = close_now(file)) return abandon(error);
    if (check.before_replacing) {
        if (auto refusal = check.before_replacing(path)) {
            ::unlink(temporary.c_str());
            return Failure{std::move(*refusal)};
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno);
    if (check.written) *check.written = version_of(written);

    // Make the rename itself durable; the new content is in place either way.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return std::monostate{};
}

struct ReadOnlyFile::State {
    FileDescriptor fd;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

// Closing the descriptor releases the lock.
struct FileLock::State {
    FileDescriptor fd;
};

Result<FileLock, std::string> FileLock::acquire(const std::string& path) {
    if (has_nul(path)) return os_failure(EINVAL);
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (!fd.valid()) return os_failure(errno);
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return os_failure(errno);
    }
    return FileLock(std::make_unique<State>(State{std::move(fd)}));
}

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

Result<ReadOnlyFile, ReadOnlyFile::Refusal> ReadOnlyFile::open(const std::string& path) {
    if (has_nul(path)) return Failure{Refusal::missing};
    auto state = std::make_unique<State>();
    // Non-blocking, so that opening a FIFO cannot hold the caller.
    state->fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!state->fd) return Failure{errno == EACCES || errno == EPERM ? Refusal::forbidden : Refusal::missing};
    struct stat info {};
    if (::fstat(state->fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Failure{Refusal::missing};
    state->size = static_cast<std::uint64_t>(info.st_size);
    state->modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return ReadOnlyFile(std::move(state));
}

std::uint64_t ReadOnlyFile::size() const { return state_->size; }

std::int64_t ReadOnlyFile::modified_ns() const { return state_->modified_ns; }

int ReadOnlyFile::descriptor() const { return state_->fd.get(); }

std::size_t ReadOnlyFile::read_at(std::uint64_t offset, char* buffer, std::size_t count) const {
    for (;;) {
        const ssize_t got = ::pread(state_->fd.get(), buffer, count, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

}  // namespace brivo::platform
