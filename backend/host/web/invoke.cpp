#include "host/web/invoke.hpp"

#include <deque>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "common/app_config.hpp"
#include "platform/platform.hpp"
#include "play_root/media_grants.hpp"
#include "thumbnail/thumbnail.hpp"

namespace brivo::host::web {

namespace {

using commands::Answer;
using commands::DialogService;
using commands::Payload;

// Answers pickers from the --pick / --pick-cancel options, in order; with none left,
// a picker cancels.
class ScriptedDialogs : public DialogService {
public:
    void queue(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }

    std::optional<std::string> pick_folder() override { return next(); }
    std::optional<std::string> pick_file(std::string_view, std::string_view) override { return next(); }

private:
    std::optional<std::string> next() {
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return std::nullopt;
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
};

int usage(const std::string& problem) {
    std::cerr << "brivo-rezevi-web invoke: " << problem << "\n"
              << "usage: brivo-rezevi-web invoke COMMAND 'ARGS-JSON' [--bytes] [--pick PATH | --pick-cancel]...\n";
    return 2;
}

}  // namespace

int run_invoke(int argc, char** argv) {
    if (argc < 2) return usage("expected COMMAND and ARGS-JSON");
    std::string name = argv[0];
    std::string args_text = argv[1];
    bool as_bytes = false;
    ScriptedDialogs dialogs;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--bytes") {
            as_bytes = true;
        } else if (option == "--pick") {
            if (i + 1 >= argc) return usage("--pick needs a PATH");
            dialogs.queue(std::string(argv[++i]));
        } else if (option == "--pick-cancel") {
            dialogs.queue(std::nullopt);
        } else {
            return usage("unknown option " + option);
        }
    }

    Payload payload = Payload::bytes();
    if (!as_bytes) {
        Json args = Json::parse(args_text, nullptr, false);
        if (args.is_discarded()) return usage("ARGS-JSON is not valid JSON: " + args_text);
        payload = Payload::json(std::move(args));
    }

    commands::HostContext context;
    context.settings_dir = platform::join_path(platform::user_config_dir(), app::kIdentifier);
    context.dialogs = &dialogs;
    // Grants made here end with this call; they exist so the command behaves as in a host.
    play_root::MediaGrants grants;
    context.grants = &grants;

    std::promise<Answer> answered;
    {
        commands::WorkerPool workers(commands::WorkerPool::default_size(), thumbnail::prepare_worker_thread);
        // No event loop here: an asynchronous answer is taken straight from the worker.
        commands::Dispatcher dispatcher(commands::command_table(), context, workers,
                                        [](std::function<void()> deliver) { deliver(); });
        dispatcher.dispatch(name, std::move(payload), [&](Answer answer) { answered.set_value(std::move(answer)); });
    }
    std::cout << answered.get_future().get().envelope() << std::endl;
    return 0;
}

}  // namespace brivo::host::web
