#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_descriptor_posix.hpp"
#include "platform/platform.hpp"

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

}  // namespace

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return !has_nul(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<std::string, std::string> read_file(const std::string& path) {
    if (has_nul(path)) return os_failure(EINVAL);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) return os_failure(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_failure(errno);
    if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
    std::string content;
    if (S_ISREG(info.st_mode)) content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

Result<std::monostate, std::string> replace_file(const std::string& path, std::string_view bytes) {
    if (has_nul(path)) return os_failure(EINVAL);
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

    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    // The name is unique to this process; O_EXCL guards against leftovers of others.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = join_path(folder, "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter.fetch_add(1)));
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
    if (int error = close_now(file)) return abandon(error);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno);

    // Make the rename itself durable; the new content is in place either way.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return std::monostate{};
}

}  // namespace brivo::platform
