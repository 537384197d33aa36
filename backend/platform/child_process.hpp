#pragma once

// Helper programs of our own, started by the application and talked to over one two-way
// channel: the starting side (ChildProcess) and the started side (ParentChannel). POSIX
// systems only; the Windows build keeps its work in its own process.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace brivo::platform {

using Deadline = std::chrono::steady_clock::time_point;

enum class Transfer {
    done,       // every byte asked for went or came
    ended,      // the other side is gone (or the channel failed)
    timed_out,  // the deadline passed first; the channel is then out of step
};

// A running helper program with a channel to it. The program finds its end of the channel
// through ParentChannel::take(); its standard input reads nothing and its standard output
// goes to the application's error stream, so that a library printing there cannot mix its
// text into the channel. Destroying the object (or kill()) ends the program at once and
// collects it, without waiting on the calling thread for a program stuck in the system.
class ChildProcess {
public:
    // Starts `program` (an absolute path; no search) with `arguments`.
    static Result<ChildProcess, std::string> start(const std::string& program,
                                                   const std::vector<std::string>& arguments);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ~ChildProcess();

    // Writes all of `bytes`; a program that is gone answers `ended`, never a signal.
    Transfer send(std::string_view bytes, Deadline deadline);
    // Reads exactly `count` bytes into `buffer`.
    Transfer receive(char* buffer, std::size_t count, Deadline deadline);
    void kill();
    int id() const;

private:
    struct State;
    explicit ChildProcess(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The helper program's side of the channel that ChildProcess opened for it. Reads and
// writes block: the helper does one thing at a time and its parent keeps the time.
class ParentChannel {
public:
    // The channel, once per process; nothing when this program was not started by a
    // ChildProcess. The program is also set to end when its parent does, even while it is
    // stuck in a read that the closed channel could not interrupt.
    static std::optional<ParentChannel> take();

    ParentChannel(ParentChannel&&) noexcept;
    ParentChannel& operator=(ParentChannel&&) noexcept;
    ~ParentChannel();

    bool send(std::string_view bytes);
    // False at the end of the channel (the parent is gone) or on a failure.
    bool receive(char* buffer, std::size_t count);

private:
    struct State;
    explicit ParentChannel(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The folder that holds the running program's own file, where its helper programs are
// installed beside it; nothing when the system cannot tell.
std::optional<std::string> executable_folder();

}  // namespace brivo::platform
