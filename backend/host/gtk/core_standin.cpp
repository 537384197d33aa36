/*
 * Serves the UI and media files from disk and routes the page's JSON requests. Requests with a
 * "command" go to the dispatcher. Requests with a "host" operation go to HostOperations.
 * MediaService keeps the granted folders under a mutex and answers only for paths inside one of
 * them. Every request gets exactly one answer through its reply.
 */
#include "host/gtk/core_standin.hpp"

#include <fstream>
#include <sstream>

#include "common/app_config.hpp"

namespace brivo::host::standin {

const WindowConfig& window_config() {
    // Read once, on first use. A missing icon file gives an empty string and so an empty span.
    static const std::string icon = [] {
        std::ifstream in(BRIVO_ICON_FILE, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    // The span points into the static string, so it stays valid for the whole program.
    static const WindowConfig config{.icon_rgba = {reinterpret_cast<const unsigned char*>(icon.data()), icon.size()}};
    return config;
}

std::optional<UiFile> find_ui_file(std::string_view path) {
    // An empty path asks for the entry page, "index.html".
    std::string name(path.empty() ? "index.html" : path);
    // Any name containing "..", even inside a file name, is treated as not found.
    if (name.find("..") != std::string::npos) return std::nullopt;
    std::ifstream in(std::string(BRIVO_UI_DIST) + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream body;
    body << in.rdbuf();
    // The content type comes from the suffix alone. Unknown suffixes are served as octet-stream.
    std::string type = "application/octet-stream";
    auto ends = [&](std::string_view suffix) { return name.ends_with(suffix); };
    if (ends(".html")) type = "text/html; charset=utf-8";
    if (ends(".js")) type = "text/javascript; charset=utf-8";
    if (ends(".css")) type = "text/css; charset=utf-8";
    if (ends(".svg")) type = "image/svg+xml";
    if (ends(".png")) type = "image/png";
    return UiFile{body.str(), type};
}

std::optional<std::string> MediaService::grant(std::string_view folder) {
    std::lock_guard lock(mutex_);
    // Folders are appended as given, and duplicates are kept.
    folders_.emplace_back(folder);
    // Always answers with no error text.
    return std::nullopt;
}

HttpResponse MediaService::serve(std::string_view encoded_path, std::optional<std::string_view>) const {
    std::string path;
    // Percent-decodes the path: "%20" becomes a space. A '%' without two following characters is
    // copied as it is.
    for (size_t i = 0; i < encoded_path.size(); ++i) {
        if (encoded_path[i] == '%' && i + 2 < encoded_path.size() + 0) {
            path += static_cast<char>(std::stoi(std::string(encoded_path.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            path += encoded_path[i];
        }
    }
    {
        std::lock_guard lock(mutex_);
        bool allowed = false;
        // A granted "/a/b" admits "/a/b/x" but not "/a/bc". With no grants, every path gets 403.
        for (const auto& folder : folders_) allowed |= path.starts_with(folder + "/");
        if (!allowed) return HttpResponse{403, {}, {}};
    }
    // The lock ends before the file is read, so a slow read does not block grant().
    std::ifstream in(path, std::ios::binary);
    if (!in) return HttpResponse{404, {}, {}};
    std::ostringstream body;
    body << in.rdbuf();
    // The range argument is ignored, so the whole file is always sent.
    std::string type = path.ends_with(".png") ? "image/png" : "application/octet-stream";
    return HttpResponse{200, {{"Content-Type", type}, {"Accept-Ranges", "bytes"}}, body.str()};
}

void route_request(std::string_view text, commands::Dispatcher& dispatcher, HostOperations& host,
                   commands::Reply reply) {
    // Parses without exceptions. Malformed text becomes a discarded value, which is not an object,
    // so it ends at "unknown request".
    Json request = Json::parse(text, nullptr, false);
    auto null_answer = [&] { reply(commands::Answer{true, "null"}); };
    // Command requests win over host operations. A missing "args" is passed as JSON null.
    if (request.is_object() && request.contains("command") && request["command"].is_string()) {
        Json args = request.contains("args") ? request["args"] : Json();
        dispatcher.dispatch(request["command"].get<std::string>(), commands::Payload::json(std::move(args)),
                            std::move(reply));
        return;
    }
    std::string op = request.is_object() && request.contains("host") ? request.value("host", "") : "";
    if (op == "set_title") {
        host.set_title(request.value("title", ""));
        null_answer();
    } else if (op == "close") {
        // close and destroy reply before acting, so the page gets its answer before the window
        // goes.
        null_answer();
        host.request_close();
    } else if (op == "set_close_subscribed") {
        host.set_close_subscribed(request.value("subscribed", false));
        null_answer();
    } else if (op == "destroy") {
        null_answer();
        host.destroy();
    } else if (op == "version") {
        // The version is answered as a JSON string literal, quoted.
        reply(commands::Answer{true, Json(std::string(app::kVersion)).dump()});
    } else if (op == "message_box") {
        MessageBox box;
        box.text = request.value("text", "");
        if (request.contains("title")) box.title = request.value("title", "");
        box.kind = request.value("kind", "info");
        if (request.contains("buttons")) {
            const Json& buttons = request["buttons"];
            // The string "OkCancel" selects OK/Cancel, and an object selects custom labels. Any
            // other value keeps the plain OK button.
            if (buttons == "OkCancel") box.buttons = MessageBox::Buttons::ok_cancel;
            if (buttons.is_object()) {
                box.buttons = MessageBox::Buttons::custom;
                box.yes = buttons.value("yes", "");
                box.no = buttons.value("no", "");
                box.cancel = buttons.value("cancel", "");
            }
        }
        host.message_box(box, std::move(reply));
    } else {
        // Anything else answers with failure and a JSON string reason.
        reply(commands::Answer{false, Json("unknown request").dump()});
    }
}

}  // namespace brivo::host::standin
