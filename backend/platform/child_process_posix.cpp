#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

#include "platform/file_descriptor_posix.hpp"
#include "platform/platform.hpp"

extern char** environ;

namespace brivo::platform {

namespace {

// The helper's end of the channel. Standard input, output and error keep their usual
// numbers, so the channel takes the first one after them.
constexpr int kChannelDescriptor = 3;

int milliseconds_until(Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits for `events` on `fd` until the deadline: true when they came (or the other side
// hung up, which the next read or write reports).
bool wait_for(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, milliseconds_until(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // let the read or write report it
    }
}

// Collects a killed helper. It normally goes at once; one stuck in the system (a read from
// a hung network share) goes only when the system lets it, so a thread of its own waits.
void collect(pid_t pid) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

struct ChildProcess::State {
    pid_t pid = -1;
    FileDescriptor channel;
};

Result<ChildProcess, std::string> ChildProcess::start(const std::string& program,
                                                      const std::vector<std::string>& arguments) {
    if (has_nul(program)) return Failure{os_error_text(EINVAL)};
    // A socket rather than a pipe pair: one descriptor each way, and a write to a helper
    // that is gone fails with an error instead of a signal that would end the application.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return Failure{os_error_text(errno)};
    FileDescriptor ours(ends[0]), theirs(ends[1]);
    // dup2 onto the same number would keep close-on-exec set, so the helper's end must not
    // already be that number.
    if (theirs.get() == kChannelDescriptor) {
        theirs.reset(::fcntl(theirs.get(), F_DUPFD_CLOEXEC, kChannelDescriptor + 1));
        if (!theirs) return Failure{os_error_text(errno)};
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), kChannelDescriptor);
    // The calling thread's blocked signals and ignored ones are no business of the helper.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0) return Failure{os_error_text(failed)};
    return ChildProcess(std::make_unique<State>(State{pid, std::move(ours)}));
}

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        kill();
        state_ = std::move(other.state_);
    }
    return *this;
}
ChildProcess::~ChildProcess() { kill(); }

void ChildProcess::kill() {
    if (!state_ || state_->pid < 0) return;
    ::kill(state_->pid, SIGKILL);
    collect(state_->pid);
    state_->pid = -1;
    state_->channel.reset();
}

int ChildProcess::id() const { return state_ ? state_->pid : -1; }

Transfer ChildProcess::send(std::string_view bytes, Deadline deadline) {
    if (!state_ || !state_->channel) return Transfer::ended;
    const int fd = state_->channel.get();
    while (!bytes.empty()) {
        if (!wait_for(fd, POLLOUT, deadline)) return Transfer::timed_out;
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return Transfer::ended;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return Transfer::done;
}

Transfer ChildProcess::receive(char* buffer, std::size_t count, Deadline deadline) {
    if (!state_ || !state_->channel) return Transfer::ended;
    const int fd = state_->channel.get();
    while (count > 0) {
        if (!wait_for(fd, POLLIN, deadline)) return Transfer::timed_out;
        const ssize_t got = ::recv(fd, buffer, count, MSG_DONTWAIT);
        if (got == 0) return Transfer::ended;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return Transfer::ended;
        }
        buffer += got;
        count -= static_cast<std::size_t>(got);
    }
    return Transfer::done;
}

struct ParentChannel::State {
    FileDescriptor channel;
};

std::optional<ParentChannel> ParentChannel::take() {
    static std::atomic<bool> taken{false};
    if (taken.exchange(true)) return std::nullopt;
    int type = 0;
    socklen_t size = sizeof type;
    // Only the socket our parent handed over; a descriptor 3 inherited by accident is left alone.
    if (::fcntl(kChannelDescriptor, F_GETFD) < 0 ||
        ::getsockopt(kChannelDescriptor, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) {
        return std::nullopt;
    }
    ::fcntl(kChannelDescriptor, F_SETFD, FD_CLOEXEC);
    // When the parent goes, the system closes its end. The helper may then be deep in a read
    // that never looks at the channel, so a thread of its own watches for that and ends the
    // whole program. (A parent-death signal would come when the parent's starting thread
    // ends, which is not the parent ending.)
    std::thread([] {
        for (;;) {
            pollfd entry{kChannelDescriptor, POLLRDHUP, 0};
            if (::poll(&entry, 1, -1) < 0 && errno == EINTR) continue;
            ::_exit(0);
        }
    }).detach();
    return ParentChannel(std::make_unique<State>(State{FileDescriptor(kChannelDescriptor)}));
}

ParentChannel::ParentChannel(std::unique_ptr<State> state) : state_(std::move(state)) {}
ParentChannel::ParentChannel(ParentChannel&&) noexcept = default;
ParentChannel& ParentChannel::operator=(ParentChannel&&) noexcept = default;
ParentChannel::~ParentChannel() = default;

bool ParentChannel::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(state_->channel.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool ParentChannel::receive(char* buffer, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::recv(state_->channel.get(), buffer, count, 0);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buffer += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> executable_folder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(size));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace brivo::platform
