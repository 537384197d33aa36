#include "host/web/invoke.hpp"

#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "commands/call_json.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "host/web/queued_dialogs.hpp"
#include "media/media_reader.hpp"
#include "play_root/media_grants.hpp"
#include "settings/settings.hpp"

namespace brivo::host::web {

namespace {

using commands::Payload;

int usage(const std::string& problem) {
    std::cerr << "brivo-rezevi-web invoke: " << problem << "\nusage: " << kInvokeUsage << "\n";
    return 2;
}

}  // namespace

int run_invoke(int argc, char** argv) {
    if (argc < 2) return usage("expected COMMAND and ARGS-JSON");
    std::string name = argv[0];
    std::string args_text = argv[1];
    bool as_bytes = false;
    // Every choice is known before the call runs; a picker beyond them cancels.
    QueuedDialogs dialogs(QueuedDialogs::WhenEmpty::cancel);
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--bytes") {
            as_bytes = true;
        } else if (option == "--pick") {
            if (i + 1 >= argc) return usage("--pick needs a PATH");
            dialogs.answer(std::string(argv[++i]));
        } else if (option == "--pick-cancel") {
            dialogs.answer(std::nullopt);
        } else {
            return usage("unknown option " + option);
        }
    }

    Payload payload = Payload::bytes();
    if (!as_bytes) {
        std::optional<Json> args = commands::parse_call_json(args_text);
        if (!args) return usage("ARGS-JSON is not valid JSON: " + args_text);
        payload = Payload::json(std::move(*args));
    }

    commands::HostContext context;
    context.settings_dir = settings::user_settings_dir();
    context.dialogs = &dialogs;
    // Grants made here end with this call; they exist so the command behaves as in a host.
    play_root::MediaGrants grants;
    context.grants = &grants;
    auto media = media::system_media_reader();
    context.media = media.get();

    std::promise<Answer> answered;
    auto answer = answered.get_future();
    {
        commands::Workers workers(media->reads_at_once());
        // No event loop here: an asynchronous answer is taken straight from the worker.
        commands::Dispatcher dispatcher(commands::command_table(), context, workers,
                                        [](std::function<void()> deliver) { deliver(); });
        dispatcher.dispatch(name, std::move(payload), [&](Answer given) { answered.set_value(std::move(given)); });
        // Taken before the workers end, which would drop a call not yet started.
        answer.wait();
    }
    std::cout << answer.get().envelope() << std::endl;
    return 0;
}

}  // namespace brivo::host::web
