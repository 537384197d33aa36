/*
 * Declares the window settings, UI file lookup, media serving and request routing that the GTK
 * host calls. Route_request reaches the window only through the HostOperations interface.
 * MediaService's grant and serve share one guarded folder list. The MessageBox here is a flat
 * record of what the page sent.
 */
#pragma once

// Stand-in for the shared host core while it is being written: the GTK host builds
// against these few functions and swaps them for the core's when it lands.

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/dispatcher.hpp"

namespace brivo::host::standin {

struct WindowConfig {
    std::string label = "main";
    std::string title = "brivo-author";
    int width = 800;
    int height = 600;
    // Does not own its bytes. window_config() points it at a buffer that lives for the program.
    std::span<const unsigned char> icon_rgba;
    int icon_size = 32;
};
const WindowConfig& window_config();

struct UiFile {
    std::string body;
    std::string content_type;
};
std::optional<UiFile> find_ui_file(std::string_view path);

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Grant adds folders that later serve calls check paths against. Both may run on different
// threads.
class MediaService {
public:
    std::optional<std::string> grant(std::string_view folder);
    HttpResponse serve(std::string_view encoded_path, std::optional<std::string_view> range) const;

private:
    // Mutable so that the const serve() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> folders_;
};

struct MessageBox {
    enum class Buttons { ok, ok_cancel, custom };
    std::string text;
    std::optional<std::string> title;
    std::string kind = "info";
    Buttons buttons = Buttons::ok;
    // Read only when buttons is custom. Labels the page left out are empty strings.
    std::string yes, no, cancel;
};

// The window-side operations route_request calls for "host" requests.
class HostOperations {
public:
    virtual ~HostOperations() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual void request_close() = 0;
    virtual void set_close_subscribed(bool subscribed) = 0;
    virtual void destroy() = 0;
    // The reply goes with the box, so the answer is sent when the author closes it, not when this
    // call returns.
    virtual void message_box(const MessageBox& box, commands::Reply reply) = 0;
};

void route_request(std::string_view text, commands::Dispatcher& dispatcher, HostOperations& host,
                   commands::Reply reply);

}  // namespace brivo::host::standin
