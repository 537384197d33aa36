/*
 * Turns the page's JSON requests into answers. handle_message parses the text. It routes an object
 * with a "command" string to the dispatcher, which runs the command on the worker pool and posts
 * the answer back through the platform's UI queue. It routes an object with a "host" string to
 * handle_host_operation, which acts on the platform directly. Each path calls reply once, with an
 * envelope built from Answer. The constructor wires the grants, disk watch and media reader into
 * the shared command context before creating the workers and dispatcher. The destructor stops the
 * watch before ending the workers.
 */
#include "host/core/host_core.hpp"

#include <utility>

#include "commands/call_json.hpp"
#include "commands/command_table.hpp"
#include "common/answer.hpp"
#include "common/app_config.hpp"
#include "media/media_reader.hpp"

namespace brivo::host {

namespace {

// Both helpers wrap a value in the {"ok":...} or {"err":...} envelope the page reads.
std::string ok(const Json& value) { return Answer::success(value).envelope(); }
std::string err(const std::string& text) { return Answer::failure(text).envelope(); }

}  // namespace

HostCore::HostCore(HostPlatform& platform, std::string settings_dir) : platform_(platform) {
    context_.settings_dir = std::move(settings_dir);
    context_.dialogs = &platform.dialogs();
    context_.grants = &grants_;
    context_.disk_watch = &disk_watch_;
    // The media reader is created before the workers because the pool's size comes from how many
    // reads it allows at once.
    media_ = media::system_media_reader();
    context_.media = media_.get();
    workers_ = std::make_unique<commands::Workers>(media_->reads_at_once());
    // The posting callback captures the platform by reference, as the core itself does, so the
    // platform must outlive the core and its workers.
    dispatcher_ = std::make_unique<commands::Dispatcher>(
        commands::command_table(), context_, *workers_,
        [&platform](std::function<void()> task) { platform.post_to_ui(std::move(task)); });
}

HostCore::~HostCore() {
    // A wait for a change holds a worker until the watch ends.
    disk_watch_.stop();
    // Reset here rather than left to member order, so that a worker waiting on the watch has
    // already been released when the pool ends.
    workers_.reset();
}

void HostCore::handle_message(std::string_view text, Reply reply, std::shared_ptr<Abandonment> caller) {
    std::optional<Json> parsed = commands::parse_call_json(text);
    // Text that is not JSON and JSON that is not an object, such as "[1]", get the same error.
    if (!parsed || !parsed->is_object()) {
        reply(err("A host request must be a JSON object"));
        return;
    }
    Json& request = *parsed;
    if (auto command = request.find("command"); command != request.end()) {
        if (!command->is_string()) {
            reply(err("A command name must be a text"));
            return;
        }
        // Arguments go to the dispatcher as sent: a missing object decodes as the
        // missing-key failure of the command's first argument.
        // Moved, never copied: copying a JSON value recurses once per level of nesting,
        // and a request may nest deeper than the stack allows.
        auto args = request.find("args");
        // A request without "args" sends null, which the command's argument decoding reports as a
        // missing key.
        Json payload = args == request.end() ? Json(nullptr) : std::move(*args);
        dispatcher_->dispatch(command->get<std::string>(), commands::Payload::json(std::move(payload)),
                              [reply = std::move(reply)](Answer answer) { reply(answer.envelope()); },
                              std::move(caller));
        return;
    }
    // A "host" value that is not a string falls through to the final error, as an empty object
    // does.
    if (auto operation = request.find("host"); operation != request.end() && operation->is_string()) {
        handle_host_operation(operation->get<std::string>(), request, reply);
        return;
    }
    reply(err("A host request names a command or a host operation"));
}

void HostCore::handle_host_operation(const std::string& operation, const Json& request, Reply& reply) {
    if (operation == "version") {
        reply(ok(std::string(app::kVersion)));
    } else if (operation == "take_start_play_root") {
        // std::exchange clears the stored path as it reads it, so only the first request gets the
        // path and every later one gets null.
        reply(start_play_root_ ? ok(*std::exchange(start_play_root_, std::nullopt)) : ok(nullptr));
    } else if (operation == "set_title") {
        auto title = request.find("title");
        if (title == request.end() || !title->is_string()) {
            reply(err("set_title needs a text title"));
            return;
        }
        platform_.set_title(title->get<std::string>());
        reply(ok(nullptr));
    } else if (operation == "set_close_subscribed") {
        auto subscribed = request.find("subscribed");
        if (subscribed == request.end() || !subscribed->is_boolean()) {
            reply(err("set_close_subscribed needs a boolean subscribed"));
            return;
        }
        close_subscribed_ = subscribed->get<bool>();
        reply(ok(nullptr));
    } else if (operation == "close") {
        // Answer first: closing may end the page that waits for the answer.
        reply(ok(nullptr));
        // With the page subscribed, close only notifies the page and leaves the window open.
        // destroy below skips that check.
        if (close_requested()) platform_.destroy_window();
    } else if (operation == "destroy") {
        reply(ok(nullptr));
        platform_.destroy_window();
    } else if (operation == "message_box") {
        auto box = message_box_from_json(request);
        if (!box) {
            reply(err(box.error()));
            return;
        }
        // The reply is moved into the callback and called once the user has chosen, so this
        // operation answers later than the others.
        platform_.show_message_box(box.value(), [reply = std::move(reply)](std::string answer) {
            reply(ok(answer));
        });
    } else {
        reply(err("Host operation " + operation + " not found"));
    }
}

bool HostCore::close_requested() {
    if (!close_subscribed_) return true;
    platform_.notify_close_requested();
    return false;
}

MediaResponse HostCore::serve_media(const MediaRequest& request) const { return host::serve_media(grants_, request); }

}  // namespace brivo::host
