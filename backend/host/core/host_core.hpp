#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/dispatcher.hpp"
#include "host/core/host_platform.hpp"
#include "host/core/media_service.hpp"
#include "play_root/disk_watch.hpp"
#include "play_root/media_grants.hpp"

namespace brivo::host {

// Everything both hosts share; see host_platform.hpp for what a host supplies. All
// members except serve_media are called on the UI thread.
class HostCore {
public:
    HostCore(HostPlatform& platform, std::string settings_dir);
    // Ends the workers first: a task still running may post its answer.
    ~HostCore();
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    using Reply = std::function<void(std::string)>;

    // One request from the page, answered through `reply` exactly once with
    // {"ok":VALUE} or {"err":VALUE}: at once for synchronous work, later (on the UI
    // thread) for asynchronous commands and message boxes. A host that can tell when the
    // page that asked has gone passes `caller` and abandons it then.
    void handle_message(std::string_view text, Reply reply, std::shared_ptr<Abandonment> caller = nullptr);

    // A native close request (close button, Alt+F4). True: close the window now. False:
    // the page is subscribed and has been told; leave the window open.
    bool close_requested();

    // The page is gone (its web process ended): a subscription it made went with it, so
    // a close request closes the window again until a new page subscribes.
    void page_lost() { close_subscribed_ = false; }

    // Thread-safe: media requests may be served off the UI thread.
    MediaResponse serve_media(const MediaRequest& request) const;

    play_root::MediaGrants& grants() { return grants_; }

    // A play-root named where the host was started (`brivo-rezevi PATH`): the page asks for
    // it once and opens it as if it had been chosen on the start screen. It is handed out
    // once, so a page that starts again after a crash shows the plain start screen.
    void set_start_play_root(std::optional<std::string> path) { start_play_root_ = std::move(path); }

private:
    void handle_host_operation(const std::string& operation, const Json& request, Reply& reply);

    HostPlatform& platform_;
    play_root::MediaGrants grants_;
    // Outlives the workers: a wait for a change may be running on one.
    play_root::DiskWatch disk_watch_;
    // Outlives the workers, whose tasks may be asking it.
    std::unique_ptr<media::MediaReader> media_;
    commands::HostContext context_;
    std::unique_ptr<commands::Workers> workers_;
    std::unique_ptr<commands::Dispatcher> dispatcher_;
    bool close_subscribed_ = false;
    std::optional<std::string> start_play_root_;
};

}  // namespace brivo::host
