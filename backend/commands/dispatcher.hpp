#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.hpp"
#include "common/answer.hpp"
#include "commands/worker_pool.hpp"

namespace brivo::commands {

using Reply = std::function<void(Answer)>;
// The one road back to the UI thread; hosts without one run the function directly.
using PostToUi = std::function<void(std::function<void()>)>;

class Dispatcher {
public:
    // An asynchronous call runs with its own copy of `context`; what its members point to
    // must outlive every task given to `workers`. The dispatcher itself need not.
    Dispatcher(std::vector<Command> table, HostContext& context, Workers& workers, PostToUi post_to_ui);

    // Answers every call exactly once, except one still queued when `workers` end, which
    // is dropped unanswered. A synchronous command is answered before this returns; an
    // asynchronous one later, through `post_to_ui`, in any order. `caller`, when given, is
    // abandoned by the host when the page that asked goes before its answer, or withdraws
    // the call: a media read not yet started then answers kWithdrawnText without reading.
    void dispatch(std::string_view name, Payload payload, Reply reply, std::shared_ptr<Abandonment> caller = nullptr);

    // The failure answered for a media read withdrawn before it started. Not the file's own
    // answer: a page must not keep it as the file's picture or length.
    static constexpr std::string_view kWithdrawnText = "withdrawn before it was read";

private:
    std::vector<Command> table_;
    HostContext& context_;
    Workers& workers_;
    PostToUi post_to_ui_;
};

// Runs one command to its answer on the calling thread; never throws.
Answer run_command(const Command& command, HostContext& context, const Payload& payload);

}  // namespace brivo::commands
