/*
 * Routes a call by name to its table entry, and either runs it at once or hands it to a worker
 * pool. run_command turns every outcome, a thrown exception included, into an Answer. An
 * asynchronous task copies what it needs, skips a media read whose caller has withdrawn, and sends
 * its reply back through post_to_ui.
 */
#include "commands/dispatcher.hpp"

#include <exception>

namespace brivo::commands {

Answer run_command(const Command& command, HostContext& context, const Payload& payload) {
    try {
        CommandResult result = command.run(context, payload);
        // The success value is moved into its answer, so text already written is not copied again.
        return result ? std::move(result.value()).answer() : Answer::failure(result.error());
    } catch (const std::exception& error) {
        return Answer::failure(Json(std::string("command ") + std::string(command.name) + " failed: " + error.what()));
    } catch (...) {
        return Answer::failure(Json(std::string("command ") + std::string(command.name) + " failed"));
    }
}

Dispatcher::Dispatcher(std::vector<Command> table, HostContext& context, Workers& workers, PostToUi post_to_ui)
    : table_(std::move(table)), context_(context), workers_(workers), post_to_ui_(std::move(post_to_ui)) {}

void Dispatcher::dispatch(std::string_view name, Payload payload, Reply reply, std::shared_ptr<Abandonment> caller) {
    // A linear search by exact name: case matters, the empty name finds nothing, and of two
    // entries with one name the first wins.
    const Command* command = nullptr;
    for (const auto& entry : table_) {
        if (entry.name == name) {
            command = &entry;
            break;
        }
    }
    if (!command) {
        reply(Answer::failure(Json("Command " + std::string(name) + " not found")));
        return;
    }
    if (command->kind == Kind::sync) {
        reply(run_command(*command, context_, payload));
        return;
    }
    // The task carries its own copies of the command, the context and the road back, so
    // that it may outlive the dispatcher (workers ended after it).
    HostContext context = context_;
    // Without a token from the host, a fresh one that nothing abandons, so the media check below
    // and pickers that dereference caller always have one.
    context.caller = caller ? std::move(caller) : std::make_shared<Abandonment>();
    const Kind kind = command->kind;
    auto task = [command = *command, context = std::move(context), post_to_ui = post_to_ui_,
                 payload = std::move(payload), reply = std::move(reply)]() mutable {
        // Only a media call checks, and only before it starts: a read already running finishes and
        // is answered as usual.
        Answer answer = command.kind == Kind::media && context.caller->abandoned()
                            ? Answer::failure(Json(std::string(kWithdrawnText)))
                            : run_command(command, context, payload);
        // The reply is moved into the posted function, so it runs once, on whatever thread
        // post_to_ui delivers on.
        post_to_ui([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    };
    if (kind == Kind::picker) {
        workers_.pickers.start(std::move(task));
    } else {
        workers_.media.submit(std::move(task));
    }
}

}  // namespace brivo::commands
