#include "host/web/http_server.hpp"

// Boost 1.74's Asio uses std::exchange in its coroutine header without including <utility>
// itself, which g++ 12 in C++20 no longer brings along.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "host/core/header_text.hpp"

namespace brivo::host::web {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// After a refusal the client may still be sending; reading on for a moment lets it see
// the answer instead of a reset connection.
constexpr auto kLingerTime = std::chrono::seconds(2);
// Large enough that a 200 MB file goes out in few system calls, small enough that a
// connection holds little memory while its client is slow.
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// A client that ends its sending side while it waits for an answer has either closed the
// connection or only half-closed it, which look the same from here. An interim answer (which
// every HTTP/1.1 client skips) tells them apart: a closed socket answers it with a reset, so
// a second one, a moment later, fails. On the loopback interface the reset takes
// microseconds.
constexpr auto kProbeWait = std::chrono::milliseconds(100);

std::optional<std::string> form_decode(std::string_view text) {
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return percent_decode(spaced);
}

HttpResponse refusal(int status) {
    return HttpResponse::text(status, "text/plain; charset=utf-8",
                              std::string(http::obsolete_reason(static_cast<http::status>(status))));
}

// Where the head ends (after its blank line), or npos while it has not arrived whole.
std::size_t head_end(std::string_view bytes) {
    for (std::size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

// What the parser would let through but a server must not: a NUL, a CR that ends no line
// (two programs could split such a head differently) and folded lines.
bool head_is_clean(std::string_view head) {
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '\0') return false;
        if (c == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) return false;
        if (c == '\n' && i + 1 < head.size() && (head[i + 1] == ' ' || head[i + 1] == '\t')) return false;
    }
    return true;
}

// Closed once the server goes, so that an answer given later from another thread is
// dropped instead of reaching a connection that no longer exists.
struct Gate {
    std::mutex mutex;
    bool open = true;
};

}  // namespace

std::string_view HttpRequest::path() const { return std::string_view(target).substr(0, target.find('?')); }

std::string_view HttpRequest::query() const {
    auto mark = target.find('?');
    return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> HttpRequest::query_param(std::string_view name) const {
    std::string_view rest = query();
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto equals = pair.find('=');
        auto key = form_decode(pair.substr(0, equals));
        if (key && *key == name) {
            return equals == std::string_view::npos ? std::optional<std::string>("")
                                                    : form_decode(pair.substr(equals + 1));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

HttpResponse HttpResponse::text(int status, std::string content_type, std::string body) {
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(content_type));
    response.body = std::move(body);
    return response;
}

struct HttpServer::Impl {
    HttpLimits limits;
    Screen screen;
    Handler handler;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::size_t open_connections = 0;  // only touched on the server's thread
    // Destroyed before the fields above: the connections it still holds count themselves out.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer accept_retry{io};
    // Connections waiting for an answer: nothing else holds them meanwhile, since an answer
    // given on another thread holds its connection only weakly.
    std::unordered_map<const void*, std::shared_ptr<void>> waiting;

    void accept();
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class Phase { idle, head, body, waiting, sending, lingering, closed };

    Connection(HttpServer::Impl& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()) {
        ++server_.open_connections;
    }
    ~Connection() { --server_.open_connections; }

    void start() {
        arm(server_.limits.idle_time);
        advance();
    }

private:
    const HttpLimits& limits() const { return server_.limits; }

    // Takes the request as far as the bytes at hand allow, then reads for more.
    void advance() {
        if (phase_ == Phase::idle) {
            // Blank lines before a request line are allowed and ignored.
            auto bytes = buffered();
            std::size_t blank = 0;
            while (blank < bytes.size() && (bytes[blank] == '\r' || bytes[blank] == '\n')) ++blank;
            in_.consume(blank);
            if (in_.size() == 0) return read();
            phase_ = Phase::head;
            head_only_ = false;
            arm(limits().head_time);
        }
        if (phase_ == Phase::head) {
            auto bytes = buffered();
            auto line_end = bytes.find('\n');
            if ((line_end == std::string_view::npos ? bytes.size() : line_end) > limits().request_line)
                return refuse(414);
            const std::size_t end = head_end(bytes);
            if (end == std::string_view::npos) {
                if (bytes.size() > limits().head) return refuse(431);
                return read();
            }
            if (end > limits().head) return refuse(431);
            if (!head_is_clean(bytes.substr(0, end))) return refuse(400);
            // The parser knows versions 1.0 and 1.1 only; any other is still HTTP, and told so.
            auto request_line = bytes.substr(0, bytes.find_first_of("\r\n"));
            auto version = request_line.substr(request_line.rfind(' ') + 1);
            if (version.starts_with("HTTP/") && version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(505);
            parser_.emplace();
            parser_->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits().head, UINT32_MAX)));
            parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // judged after the screen
            error_code ec;
            const std::size_t used = parser_->put(asio::buffer(bytes.data(), end), ec);
            in_.consume(used);
            if (ec || !parser_->is_header_done()) return refuse(ec == http::error::header_limit ? 431 : 400);
            if (!judge_head()) return;
            phase_ = Phase::body;
            arm(limits().body_time);
            parser_->body_limit(limits().body);
            if (!parser_->is_done() && expects_continue_) {
                // Written before the body is read, so no answer can overtake it.
                continue_pending_ = true;
                asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                                  [self = shared_from_this()](error_code ec, std::size_t) {
                                      self->continue_pending_ = false;
                                      if (ec) return self->close();
                                      if (self->phase_ == Phase::body) self->advance();
                                  });
                return;
            }
        }
        if (phase_ == Phase::body) {
            while (!parser_->is_done()) {
                if (in_.size() == 0) return read();
                error_code ec;
                const std::size_t used = parser_->put(in_.data(), ec);
                in_.consume(used);
                if (ec == http::error::need_more) {
                    // A chunk's own line may not grow without end.
                    if (in_.size() > limits().head) return refuse(400);
                    return read();
                }
                if (ec) return refuse(ec == http::error::body_limit ? 413 : 400);
            }
            dispatch();
        }
    }

    // Refuses what the parser allows but this server does not; runs the screen and the
    // body limit before a byte of the body is read. False when the request was refused.
    bool judge_head() {
        const auto& head = parser_->get();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > limits().header_count)
            return refuse(431), false;
        const auto hosts = head.count(http::field::host);
        if (hosts > 1 || (hosts == 0 && head.version() == 11)) return refuse(400), false;
        if (head.count(http::field::content_length) > 1) return refuse(400), false;
        // Only chunked alone: the body of "gzip, chunked" would be handed on still coded.
        if (const auto codings = head.count(http::field::transfer_encoding); codings > 0) {
            const auto named = head[http::field::transfer_encoding];
            if (codings > 1 || !iequals(trim(std::string_view(named.data(), named.size())), "chunked"))
                return refuse(501), false;
        }
        // Which of two Origins counts is a guess two programs may make differently.
        if (head.count(http::field::origin) > 1) return refuse(400), false;

        request_ = HttpRequest{};
        request_.method = std::string(head.method_string());
        request_.target = std::string(head.target());
        for (const auto& field : head) request_.headers.emplace_back(field.name_string(), field.value());
        head_only_ = head.method() == http::verb::head;
        keep_alive_ = head.keep_alive();
        http11_ = head.version() == 11;
        if (auto refused = server_.screen(request_)) {
            refuse(std::move(*refused));
            return false;
        }
        if (parser_->content_length() && *parser_->content_length() > limits().body) return refuse(413), false;
        auto expect = request_.header("Expect");
        expects_continue_ = expect && iequals(trim(*expect), "100-continue");
        return true;
    }

    void dispatch() {
        phase_ = Phase::waiting;
        disarm();  // an answer may take as long as its author
        server_.waiting.emplace(this, shared_from_this());
        request_.body = std::move(parser_->get().body());
        parser_.reset();
        client_ = request_.client;
        probes_sent_ = 0;
        server_.handler(std::move(request_), respond_to());
        request_ = HttpRequest{};
        // Watches for the client leaving; a next request read meanwhile waits its turn.
        if (phase_ == Phase::waiting) read();
    }

    // The connection was closed by its client before the answer: whoever works on the
    // request is told, and the answer, when it comes, has nowhere to go.
    void client_gone() {
        if (client_) client_->abandon();
        client_.reset();
        close();
        server_.waiting.erase(this);  // the caller's handler still holds the connection
    }

    // The client has ended its sending side while waiting: an interim answer now, a second
    // after kProbeWait, and a failing write means it has gone.
    void probe() {
        if (!http11_) return;  // no interim answers for HTTP/1.0: such a client just waits
        probe_writing_ = true;
        asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this()](error_code ec, std::size_t) { self->probed(ec); });
    }

    void probed(error_code ec) {
        probe_writing_ = false;
        ++probes_sent_;
        if (deferred_) {
            // The answer came while the interim one was being written.
            HttpResponse response = std::move(*deferred_);
            deferred_.reset();
            if (ec) return close();
            return send(std::move(response));
        }
        if (phase_ != Phase::waiting) return;
        if (ec) return client_gone();
        if (probes_sent_ == 1) arm(kProbeWait);  // on_deadline sends the second
        // After the second the client has shown it still listens; it is watched no further.
    }

    HttpServer::Respond respond_to() {
        // Holds the connection only weakly, so that it is always let go on the server's thread.
        return [gate = server_.gate, weak = weak_from_this(), strand = socket_.get_executor()](HttpResponse response) {
            std::lock_guard lock(gate->mutex);
            if (!gate->open) return;
            asio::post(strand, [weak, response = std::move(response)]() mutable {
                auto self = weak.lock();
                if (!self || self->phase_ != Phase::waiting) return;
                self->server_.waiting.erase(self.get());
                self->client_.reset();
                // One write at a time: an interim answer still going out goes first.
                if (self->probe_writing_) {
                    self->deferred_ = std::move(response);
                    return;
                }
                self->send(std::move(response));
            });
        };
    }

    void refuse(int status) { refuse(refusal(status)); }
    void refuse(HttpResponse response) {
        parser_.reset();
        keep_alive_ = false;
        if (continue_pending_) return close();  // one write at a time
        send(std::move(response));
    }

    void send(HttpResponse response) {
        phase_ = Phase::sending;
        close_after_ = !keep_alive_;
        arm(limits().send_stall);
        const std::uint64_t length = response.file ? response.file->length : response.body.size();
        auto fill = [&](auto& message) {
            message.version(11);
            message.result(static_cast<unsigned>(response.status));
            for (auto& [name, value] : response.headers) {
                if (iequals(name, "Content-Length") || iequals(name, "Connection") ||
                    iequals(name, "Transfer-Encoding"))
                    continue;
                message.insert(name, value);
            }
            message.content_length(length);
            if (close_after_) message.keep_alive(false);
        };
        if (!head_only_ && !response.file && response.body.size() <= kChunk) {
            // Head and body in one write: a kept-alive call costs a single segment.
            small_.emplace();
            fill(*small_);
            small_->body() = std::move(response.body);
            http::async_write(socket_, *small_, [self = shared_from_this()](error_code ec, std::size_t) {
                if (ec) return self->close();
                self->finish();
            });
            return;
        }
        head_.emplace();
        fill(*head_);
        body_ = head_only_ ? std::string() : std::move(response.body);
        body_sent_ = 0;
        file_.reset();
        if (!head_only_ && response.file && response.file->file) file_ = std::move(response.file);
        serializer_.emplace(*head_);
        http::async_write_header(socket_, *serializer_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->close();
            self->send_body();
        });
    }

    // The rest of a large answer, a chunk at a time, each one restarting the stall deadline.
    void send_body() {
        auto sent = [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->close();
            self->arm(self->limits().send_stall);
            self->send_body();
        };
        if (body_sent_ < body_.size()) {
            const std::size_t size = std::min(kChunk, body_.size() - body_sent_);
            const char* from = body_.data() + body_sent_;
            body_sent_ += size;
            return asio::async_write(socket_, asio::buffer(from, size), std::move(sent));
        }
        if (file_ && file_->length > 0) {
            chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, file_->length)));
            const std::size_t got = file_->file->read_at(file_->offset, chunk_.data(), chunk_.size());
            if (got == 0) return close();  // the file shrank: the promised length cannot be kept
            file_->offset += got;
            file_->length -= got;
            return asio::async_write(socket_, asio::buffer(chunk_.data(), got), std::move(sent));
        }
        finish();
    }

    void finish() {
        small_.reset();
        serializer_.reset();
        head_.reset();
        body_ = std::string();
        file_.reset();
        if (close_after_) {
            error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_send, ignored);
            phase_ = Phase::lingering;
            arm(kLingerTime);
            return read();
        }
        // The next request may already be here, whole or in part.
        phase_ = Phase::idle;
        arm(limits().idle_time);
        advance();
    }

    std::string_view buffered() const {
        auto data = in_.data();
        return {static_cast<const char*>(data.data()), data.size()};
    }

    // Reads what the socket holds, never more than the head may hold while it is being read.
    void read() {
        if (reading_) return;
        std::size_t room = kReadChunk;
        if (phase_ == Phase::idle || phase_ == Phase::head)
            room = std::min(room, limits().head + 1 - std::min(in_.size(), limits().head));
        if (phase_ == Phase::waiting) {
            // What is read while waiting is the next request; more than a head is not kept,
            // and the connection is then watched no further.
            if (in_.size() >= limits().head) return;
            room = std::min(room, limits().head - in_.size());
            // Into a buffer of its own: the answer may go out, and the next request be taken
            // from the input, before this read completes.
            watch_buffer_.resize(room);
            reading_ = true;
            socket_.async_read_some(asio::buffer(watch_buffer_.data(), room),
                                    [self = shared_from_this()](error_code ec, std::size_t got) {
                                        self->reading_ = false;
                                        auto into = self->in_.prepare(got);
                                        std::memcpy(into.data(), self->watch_buffer_.data(), got);
                                        self->in_.commit(got);
                                        self->on_read(ec);
                                    });
            return;
        }
        reading_ = true;
        socket_.async_read_some(in_.prepare(room), [self = shared_from_this()](error_code ec, std::size_t got) {
            self->reading_ = false;
            self->in_.commit(got);
            self->on_read(ec);
        });
    }

    void on_read(error_code ec) {
        switch (phase_) {
            case Phase::idle:
            case Phase::head:
            case Phase::body:
                if (ec) return close();  // the client left, or the socket failed
                return advance();
            case Phase::lingering:
                in_.consume(in_.size());
                if (ec) return close();
                return read();
            case Phase::waiting:
                if (!ec) return read();
                if (ec == asio::error::eof) return probe();
                return client_gone();  // reset, or the socket failed
            case Phase::sending:
            case Phase::closed:
                return;  // a refusal is on its way; what came meanwhile is not read
        }
    }

    void arm(std::chrono::steady_clock::duration wait) {
        const auto id = ++deadline_id_;
        timer_.expires_after(wait);
        timer_.async_wait([self = shared_from_this(), id](error_code ec) {
            if (!ec && id == self->deadline_id_) self->on_deadline();
        });
    }
    void disarm() {
        ++deadline_id_;
        timer_.cancel();
    }

    void on_deadline() {
        switch (phase_) {
            case Phase::head:
            case Phase::body:
                return refuse(408);
            case Phase::idle:
            case Phase::sending:
            case Phase::lingering:
                return close();
            case Phase::waiting:
                if (probes_sent_ == 1 && !probe_writing_) probe();
                return;
            case Phase::closed:
                return;
        }
    }

    void close() {
        if (phase_ == Phase::closed) return;
        phase_ = Phase::closed;
        disarm();
        error_code ignored;
        socket_.close(ignored);
    }

    HttpServer::Impl& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::uint64_t deadline_id_ = 0;
    Phase phase_ = Phase::idle;
    bool reading_ = false;
    boost::beast::flat_buffer in_;
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest request_;
    bool keep_alive_ = false;
    bool http11_ = false;
    bool head_only_ = false;
    // The request being answered: told when its client goes.
    std::shared_ptr<Abandonment> client_;
    int probes_sent_ = 0;
    bool probe_writing_ = false;
    std::optional<HttpResponse> deferred_;
    std::string watch_buffer_;
    bool expects_continue_ = false;
    bool continue_pending_ = false;
    bool close_after_ = false;
    std::optional<http::response<http::string_body>> small_;
    std::optional<http::response<http::empty_body>> head_;
    std::optional<http::response_serializer<http::empty_body>> serializer_;
    std::string body_;
    std::size_t body_sent_ = 0;
    std::optional<FileBody> file_;
    std::string chunk_;
};

void keep_from_children([[maybe_unused]] auto& socket) {
#ifndef _WIN32
    ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
#endif
}

}  // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(asio::make_strand(io), [this](error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors, most likely: try again in a moment rather than spin.
            accept_retry.expires_after(std::chrono::milliseconds(100));
            accept_retry.async_wait([this](error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        if (open_connections >= limits.connections) {
            socket.close(ec);
        } else {
            keep_from_children(socket);
            // Answers go out as soon as they are written: with Nagle's algorithm a second
            // small write waits for the client's delayed acknowledgement, 40 ms per call.
            socket.set_option(tcp::no_delay(true), ec);
            std::make_shared<Connection>(*this, std::move(socket))->start();
        }
        accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, Screen screen, Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
    impl_->screen = std::move(screen);
    impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() {
    std::lock_guard lock(impl_->gate->mutex);
    impl_->gate->open = false;
}

std::optional<int> HttpServer::listen(int port) {
    error_code ec;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (ec) return std::nullopt;
    keep_from_children(acceptor);
#ifndef _WIN32
    // On Windows this would let another program take the port over.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    auto bound = ec ? tcp::endpoint() : acceptor.local_endpoint(ec);
    if (ec) {
        acceptor.close(ec);
        return std::nullopt;
    }
    return bound.port();
}

bool HttpServer::run() {
    if (!impl_->acceptor.is_open()) return false;
    impl_->accept();
    impl_->io.run();
    return true;
}

void HttpServer::stop() { impl_->io.stop(); }

}  // namespace brivo::host::web
