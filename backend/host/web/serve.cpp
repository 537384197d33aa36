#include "host/web/serve.hpp"

#include <httplib.h>

#include <future>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "commands/worker_pool.hpp"
#include "common/answer.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/core/host_core.hpp"
#include "host/web/queued_dialogs.hpp"
#include "settings/settings.hpp"

namespace brivo::host::web {

namespace {

// There is no native window: the page keeps its own title, handles close requests while
// subscribed (ui/src/host/webAdapter.ts), and draws message boxes itself.
class WebPlatform : public HostPlatform {
public:
    void post_to_ui(std::function<void()> task) override { ui_thread.submit(std::move(task)); }
    commands::DialogService& dialogs() override { return queued_dialogs; }
    void set_title(std::string_view) override {}
    void notify_close_requested() override {}
    void destroy_window() override {}
    void show_message_box(const MessageBox& box, std::function<void(std::string)> answer) override {
        answer(message_box_answer(box, MessageBox::Pressed::dismissed));
    }

    // A picker waits, like a real dialog, until POST /__test/pick answers it; answers sent
    // before a picker opens wait for it in order.
    QueuedDialogs queued_dialogs{QueuedDialogs::WhenEmpty::wait};
    // The stand-in for a UI thread: one thread running posted tasks in order, so that
    // synchronous commands run one at a time as in the desktop host.
    commands::WorkerPool ui_thread{1};
};

std::string random_token() {
    std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 8; ++i) {
        std::uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) token += hex[(word >> (4 * nibble)) & 15];
    }
    return token;
}

// Compares every byte, so the time taken does not tell how much of a guess was right.
bool same_token(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

void answer_json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
}

int usage(const std::string& problem) {
    std::cerr << "brivo-rezevi-web serve: " << problem << "\nusage: " << kServeUsage << "\n";
    return 2;
}

}  // namespace

int run_serve(int argc, char** argv) {
    int port = 0;
    for (int i = 0; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--port") {
            std::size_t used = 0;
            try {
                if (i + 1 < argc) port = std::stoi(argv[++i], &used);
            } catch (...) {
                used = 0;
            }
            if (used == 0 || argv[i][used] != '\0' || port < 0 || port > 65535) {
                return usage("--port needs a number from 0 to 65535");
            }
        } else {
            return usage("unknown option " + option);
        }
    }

    WebPlatform platform;
    HostCore core(platform, settings::user_settings_dir());
    const std::string token = random_token();

    httplib::Server server;
    int bound_port = port == 0 ? server.bind_to_any_port("127.0.0.1") : port;
    if (port != 0 && !server.bind_to_port("127.0.0.1", port)) bound_port = -1;
    if (bound_port <= 0) {
        std::cerr << "brivo-rezevi-web serve: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    const std::string origin = "http://127.0.0.1:" + std::to_string(bound_port);
    const std::string localhost_origin = "http://localhost:" + std::to_string(bound_port);

    // Another site's page could otherwise drive the host from the author's browser.
    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header("Origin")) {
            std::string from = req.get_header_value("Origin");
            if (from != origin && from != localhost_origin) {
                answer_json(res, 403, Answer::failure("Requests from another origin are refused").envelope());
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        bool guarded = req.path == "/ipc" || req.path.starts_with("/media/") || req.path.starts_with("/__test/");
        if (guarded) {
            std::string given = req.has_header("X-Brivo-Token") ? req.get_header_value("X-Brivo-Token")
                                                                : req.get_param_value("token");
            if (!same_token(given, token)) {
                answer_json(res, 403, Answer::failure("A valid access token is required").envelope());
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post("/ipc", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler thread waits; the request itself runs on the UI thread like in
        // the desktop host, and an asynchronous answer arrives there later.
        auto answered = std::make_shared<std::promise<std::string>>();
        auto answer = answered->get_future();
        platform.post_to_ui([&core, answered, body = req.body] {
            core.handle_message(body, [answered](std::string reply) { answered->set_value(std::move(reply)); });
        });
        answer_json(res, 200, answer.get());
    });

    server.Post("/__test/pick", [&](const httplib::Request& req, httplib::Response& res) {
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_object() && body.contains("path") && body["path"].is_string()) {
            platform.queued_dialogs.answer(body["path"].get<std::string>());
        } else if (body.is_object() && body.value("cancel", false) == true) {
            platform.queued_dialogs.answer(std::nullopt);
        } else {
            answer_json(res, 400, Answer::failure(R"(expected {"path":"…"} or {"cancel":true})").envelope());
            return;
        }
        answer_json(res, 200, Answer::success(nullptr).envelope());
    });

    server.Get("/media/.*", [&](const httplib::Request& req, httplib::Response& res) {
        // The raw target: the decoded path would already have turned %2F into "/".
        std::string_view target = req.target;
        target.remove_prefix(std::string_view("/media/").size());
        target = target.substr(0, target.find('?'));
        std::optional<std::string> range;
        if (req.has_header("Range")) range = req.get_header_value("Range");
        // httplib would cut the answer to the Range a second time; the service has
        // already answered it.
        const_cast<httplib::Request&>(req).ranges.clear();
        // For HEAD httplib sends the headers without calling the content provider.
        MediaResponse media = core.serve_media(
            MediaRequest{"GET", target, range ? std::optional<std::string_view>(*range) : std::nullopt});

        res.status = media.status;
        std::string content_type = std::string(media.header("Content-Type"));
        for (const auto& [name, value] : media.headers) {
            if (name != "Content-Length" && name != "Content-Type") res.set_header(name, value);
        }
        if (!media.file || media.length == 0) {
            res.set_content(media.body, content_type);
            return;
        }
        res.set_content_provider(
            media.length, content_type,
            [file = media.file, start = media.offset](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char buffer[64 * 1024];
                std::size_t got = file->read(start + offset, buffer, std::min(length, sizeof buffer));
                if (got == 0) return false;  // the file shrank while being sent
                return sink.write(buffer, got);
            });
    });

    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        const UiFile* file = find_ui_file(req.path);
        auto contents = file ? decompress(*file) : std::nullopt;
        if (!contents) {
            res.status = 404;
            res.set_content("Not found", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(*contents), std::string(file->content_type));
    });

    std::cout << origin << "/?token=" << token << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

}  // namespace brivo::host::web
