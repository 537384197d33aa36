/*
 * Answers the contract tests' system questions on POSIX systems with plain system calls. It covers
 * errno values, permission modes, symbolic links, file times, a forked child that sleeps, a
 * file-size limit that makes large writes fail, and a FIFO beside a link to /dev/zero. Each class
 * keeps what it sets up in a private State and undoes it when it ends or is destroyed.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/testing/platform_seams.hpp"

namespace brivo::platform::seams {

ErrorNumbers error_numbers() {
    return {.folder_in_the_way = EISDIR,
            .missing_folder = ENOENT,
            .missing_file = ENOENT,
            .invalid_name = EINVAL,
            .not_a_file = EINVAL,
            .too_large = EFBIG,
            .refused = EACCES};
}

void mark(const std::string& path) { ::chmod(path.c_str(), 0640); }

std::string marks(const std::string& path) {
    struct stat info {};
    // Shows only the permission bits in octal, so a file after mark reads "mode 640".
    if (::stat(path.c_str(), &info) != 0) return "missing";
    char mode[16];
    std::snprintf(mode, sizeof mode, "mode %03o", static_cast<unsigned>(info.st_mode & 07777));
    return mode;
}

bool deny_writes(const std::string& path) {
    // The superuser can write whatever the mode says, so the test is told that writes cannot be
    // denied.
    if (::geteuid() == 0) return false;
    return ::chmod(path.c_str(), std::filesystem::is_directory(path) ? 0555 : 0444) == 0;
}

void allow_writes(const std::string& path) {
    ::chmod(path.c_str(), std::filesystem::is_directory(path) ? 0755 : 0644);
}

bool make_symbolic_link(const std::string& link, const std::string& target) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool is_symbolic_link(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself rather than at its target.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

const bool kSavesThroughDanglingLinks = true;

// Sets the access and modification times alike, in whole seconds.
void age(const std::string& path, int hours) {
    const auto then = std::chrono::system_clock::now() - std::chrono::hours(hours);
    const timespec time{std::chrono::system_clock::to_time_t(then), 0};
    const timespec times[2] = {time, time};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct OtherProcess::State {
    pid_t pid = -1;
    bool running = false;
};

OtherProcess::OtherProcess() : state_(std::make_unique<State>()) {
    state_->pid = ::fork();
    if (state_->pid == 0) {
        // Only what is safe after fork() in a process that may have threads.
        for (;;) ::pause();
    }
    // A failed fork leaves pid at -1 and running false, so end does nothing.
    state_->running = state_->pid > 0;
}

OtherProcess::~OtherProcess() { end(); }

std::string OtherProcess::id() const { return std::to_string(state_->pid); }

// Kills and reaps the child only once; waitpid keeps it from lingering as a zombie, so the process
// is gone when end returns.
void OtherProcess::end() {
    if (!std::exchange(state_->running, false)) return;
    ::kill(state_->pid, SIGKILL);
    ::waitpid(state_->pid, nullptr, 0);
}

// A file-size limit makes write() fail part way, as a full disk would.
struct SaveFailure::State {
    rlimit saved{};
    void (*previous_handler)(int) = nullptr;
};

SaveFailure::SaveFailure(const std::string&) : state_(std::make_unique<State>()) {
    ::getrlimit(RLIMIT_FSIZE, &state_->saved);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the test
    // process. The old handler and limit are kept for the destructor.
    state_->previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = state_->saved;
    // Only the soft limit drops, to 4096 bytes, so a save larger than that fails part way.
    limited.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

SaveFailure::~SaveFailure() {
    ::setrlimit(RLIMIT_FSIZE, &state_->saved);
    std::signal(SIGXFSZ, state_->previous_handler);
}

std::vector<int> SaveFailure::error_numbers() const { return {EFBIG}; }

struct SpecialFiles::State {
    std::string fifo, device;
};

// Creates a FIFO, whose read waits for a writer, and a link to /dev/zero, which reads without end.
SpecialFiles::SpecialFiles(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->fifo = folder + "/fifo";
    state_->device = folder + "/zero";
    ::mkfifo(state_->fifo.c_str(), 0600);
    ::symlink("/dev/zero", state_->device.c_str());
}

SpecialFiles::~SpecialFiles() = default;

std::vector<std::string> SpecialFiles::paths() const { return {state_->fifo, state_->device}; }

void SpecialFiles::release_readers() {
    // A writer that comes and goes ends a read that waits on the FIFO.
    ::close(::open(state_->fifo.c_str(), O_WRONLY | O_NONBLOCK));
}

}  // namespace brivo::platform::seams
