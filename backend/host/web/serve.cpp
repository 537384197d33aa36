#include "host/web/serve.hpp"

#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "commands/worker_pool.hpp"
#include "common/answer.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/core/host_core.hpp"
#include "host/core/host_texts.hpp"
#include "host/web/http_server.hpp"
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

HttpResponse json_answer(int status, std::string body) {
    return HttpResponse::text(status, "application/json", std::move(body));
}

int usage(const std::string& problem) {
    std::cerr << "brivo-rezevi-web serve: " << problem << "\nusage: " << kServeUsage << "\n";
    return 2;
}

}  // namespace

int run_serve(int argc, char** argv) {
    int port = 0;
    std::string settings_dir = settings::user_settings_dir();
    for (int i = 0; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--settings-dir") {
            if (i + 1 == argc || argv[i + 1][0] == '\0') return usage("--settings-dir needs a folder");
            settings_dir = argv[++i];
            continue;
        }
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
    HostCore core(platform, settings_dir);
    const std::string token = random_token();

    std::string origin, localhost_origin;
    // Another site's page could otherwise drive the host from the author's browser. Runs
    // before any body is read, so a refused request costs no more than its headers.
    auto screen = [&](const HttpRequest& req) -> std::optional<HttpResponse> {
        if (auto from = req.header("Origin"); from && *from != origin && *from != localhost_origin) {
            return json_answer(403, Answer::failure("Requests from another origin are refused").envelope());
        }
        std::string_view path = req.path();
        bool guarded = path == "/ipc" || path.starts_with("/media/") || path.starts_with("/__test/");
        if (guarded) {
            auto header = req.header("X-Brivo-Token");
            std::string given = header ? std::string(*header) : req.query_param("token").value_or("");
            if (!same_token(given, token)) {
                return json_answer(403, Answer::failure("A valid access token is required").envelope());
            }
        }
        return std::nullopt;
    };

    auto handle = [&](HttpRequest req, HttpServer::Respond respond) {
        std::string_view path = req.path();
        const bool get = req.method == "GET" || req.method == "HEAD";
        if (req.method == "POST" && path == "/ipc") {
            // The request runs on the UI thread like in the desktop host; an asynchronous
            // answer arrives there later, and the server thread goes on meanwhile.
            // A picker whose page has gone (its connection closed) cancels instead of taking
            // an answer meant for another page.
            platform.post_to_ui([&core, respond = std::move(respond), body = std::move(req.body),
                                 client = std::move(req.client)]() mutable {
                core.handle_message(
                    body, [respond](std::string reply) { respond(json_answer(200, std::move(reply))); },
                    std::move(client));
            });
        } else if (req.method == "POST" && path == "/__test/pick") {
            Json body = Json::parse(req.body, nullptr, false);
            if (body.is_object() && body.contains("path") && body["path"].is_string()) {
                platform.queued_dialogs.answer(body["path"].get<std::string>());
            } else if (body.is_object() && body.value("cancel", false) == true) {
                platform.queued_dialogs.answer(std::nullopt);
            } else {
                respond(json_answer(400, Answer::failure(R"(expected {"path":"…"} or {"cancel":true})").envelope()));
                return;
            }
            respond(json_answer(200, Answer::success(nullptr).envelope()));
        } else if (get && path == "/__test/pickers") {
            respond(json_answer(200, Answer::success(platform.queued_dialogs.waiting()).envelope()));
        } else if (path.starts_with("/media/")) {
            // Every method: the media service answers those that would write with 405 and Allow.
            std::string_view encoded = path.substr(std::string_view("/media/").size());
            MediaResponse media =
                core.serve_media(MediaRequest{req.method, encoded, req.header("Range"), req.header("If-Range")});
            HttpResponse response;
            response.status = media.status;
            response.headers = std::move(media.headers);
            response.body = std::move(media.body);
            // A HEAD answer has no file to read but tells the same length as GET.
            if (media.file || media.status == 200 || media.status == 206) {
                response.file = FileBody{std::move(media.file), media.offset, media.length};
            }
            respond(std::move(response));
        } else if (get) {
            UiFileResponse file = serve_ui_file(path);
            HttpResponse response;
            response.status = file.status;
            response.headers = std::move(file.headers);
            response.body = std::move(file.body);
            respond(std::move(response));
        } else {
            respond(HttpResponse::text(404, "text/plain; charset=utf-8", std::string(kNotFoundText)));
        }
    };

    HttpServer server(HttpLimits{}, screen, handle);
    auto bound_port = server.listen(port);
    if (!bound_port) {
        std::cerr << "brivo-rezevi-web serve: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    origin = "http://127.0.0.1:" + std::to_string(*bound_port);
    localhost_origin = "http://localhost:" + std::to_string(*bound_port);

    std::cout << origin << "/?token=" << token << std::endl;
    return server.run() ? 0 : 1;
}

}  // namespace brivo::host::web
