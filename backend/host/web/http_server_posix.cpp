/*
 * Serves HTTP/1.1 on the loopback interface from one poll loop. Each pass builds a poll list from
 * the wake pipe, the listener and every connection, asking for reads, writes or only hang-up
 * notice according to the connection's phase, and takes the nearest deadline as the poll timeout.
 * A connection moves from head to body to waiting to sending, then back to head when kept alive,
 * or to lingering before it closes. A handler's Respond posts its answer into a shared Mailbox and
 * writes a byte to the pipe; the loop then drains the pipe and starts sending each answer whose
 * connection still waits. Closed connections keep fd -1 until the end of the pass, when they are
 * erased.
 */
#include "host/web/http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "host/core/header_text.hpp"

namespace brivo::host::web {

namespace {

using Clock = std::chrono::steady_clock;

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;  // a client gone mid-answer must not end the process
#else
constexpr int kSendFlags = 0;
#endif

// After a refusal the client may still be sending; reading on for a moment lets it see
// the answer instead of a reset connection.
constexpr auto kLingerTime = std::chrono::seconds(2);
// The size of the stack buffer each recv fills, and the largest piece of a file read into `out`
// before it is sent.
constexpr std::size_t kChunk = 64 * 1024;

// Whether a comma-separated header value lists `token`.
bool lists_token(std::string_view value, std::string_view token) {
    // Splits on commas, trims each item and compares without regard to case, so "keep-alive,
    // Close" lists "close"; an empty item between two commas matches nothing.
    while (!value.empty()) {
        auto comma = value.find(',');
        if (iequals(trim(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// Rejects empty text, control bytes, space, bytes from 127 up and the separator characters, so
// "GET" passes and "Content Type" fails at its space.
bool is_token(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (c <= 32 || c >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) !=
                                      std::string_view::npos)
            return false;
    }
    return true;
}

// Gives the text both for the status line and for the body of a refusal. An unlisted status falls
// to a phrase by its class: 302 gives "OK", 409 "Bad Request", 503 "Internal Server Error".
std::string_view reason_phrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        case 505: return "HTTP Version Not Supported";
        default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

// Turns '+' into a space before percent-decoding, so "a+b%2B" becomes "a b+"; decoding first would
// have turned the encoded plus into a space. Whatever percent_decode returns, including nothing,
// is passed on.
std::optional<std::string> form_decode(std::string_view text) {
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return percent_decode(spaced);
}

// Adds O_NONBLOCK to the existing status flags, then sets close-on-exec; any failing step makes
// the result false.
bool set_non_blocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// The body is the reason phrase itself, so 414 is answered with "URI Too Long".
HttpResponse refusal(int status) {
    return HttpResponse::text(status, "text/plain; charset=utf-8", std::string(reason_phrase(status)));
}

// Answers arriving from other threads wait here for the server's thread. Shared with every
// Respond handed out, so that an answer after the server has gone is simply dropped.
struct Mailbox {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
    int wake_fd = -1;  // the write end of a pipe the server's thread polls
    // Cleared by ~Loop under the mutex, so a Respond that runs later drops its answer instead of
    // writing to a closed pipe.
    bool open = true;
    // Set by stop() and read by the loop at the start of each pass.
    bool stopping = false;

    // Both callers, respond_to and stop, hold the mutex here, so ~Loop cannot close the descriptor
    // during the write.
    void wake() {
        char byte = 1;
        [[maybe_unused]] auto written = ::write(wake_fd, &byte, 1);  // a full pipe is awake already
    }
};

// One client socket, stored under an id that is never reused, so an answer can find its connection
// later without holding a reference to it.
struct Connection {
    // head and body read a request, waiting awaits the handler's answer, sending writes it, and
    // lingering discards input after the server has ended its sending side.
    enum class Phase { head, body, waiting, sending, lingering };

    // -1 marks a connection that the loop erases at the end of the current pass.
    int fd = -1;
    Phase phase = Phase::head;
    // Its meaning follows the phase: idle, head, body, send stall or linger time; no deadline
    // counts while waiting.
    Clock::time_point deadline;
    // Stays false until a byte other than CR or LF arrives; it decides whether a timeout in the
    // head phase gets a 408 or a silent close.
    bool request_begun = false;
    std::string in;           // received bytes not yet taken into a request
    std::size_t scanned = 0;  // how much of `in` is known to hold no end of the head
    HttpRequest request;
    // Taken from Content-Length; zero when the header is absent.
    std::uint64_t body_size = 0;
    bool keep_alive = false;
    // A HEAD answer keeps its Content-Length but sends no body bytes.
    bool head_only = false;
    bool close_after = false;
    // Holds the status line, headers and any inline body, and later each chunk read from a file.
    std::string out;
    std::size_t out_sent = 0;
    std::shared_ptr<const MediaFile> file;
    // The next byte of the file to read, and how many bytes of it are still to go out.
    std::uint64_t file_offset = 0, file_left = 0;
};

}  // namespace

// With no '?', find gives npos and substr keeps the whole target.
std::string_view HttpRequest::path() const { return std::string_view(target).substr(0, target.find('?')); }

std::string_view HttpRequest::query() const {
    auto mark = target.find('?');
    // "/a?b=1" gives "b=1"; "/a?" gives an empty query, as does a target with no '?'.
    return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
}

// The first match in arrival order wins; later headers of the same name are never seen here.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return std::string_view(value);
    }
    return std::nullopt;
}

// Splits the query on '&', decodes each key and compares it exactly; the first matching pair wins.
// A key without '=' yields an empty string, so "?flag" gives "" for "flag"; a key that fails to
// decode is skipped, and a value that fails to decode returns nothing.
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

// Only Content-Type is set; start_sending adds Content-Length from the body.
HttpResponse HttpResponse::text(int status, std::string content_type, std::string body) {
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(content_type));
    response.body = std::move(body);
    return response;
}

// All state used only on the server's thread, except the mailbox, which Respond callbacks and
// stop() share.
struct HttpServer::Loop {
    HttpLimits limits;
    Screen screen;
    Handler handler;
    int listener = -1;
    int wake_read = -1;
    // Each Respond keeps its own copy of this pointer, so the mailbox outlives the loop for late
    // answers.
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    // References to map elements survive insertion and rehashing, so a Connection& held while
    // accept_all adds entries stays valid.
    std::unordered_map<std::uint64_t, Connection> connections;
    // Ids only grow, so an answer meant for an erased connection finds no entry instead of a newer
    // client.
    std::uint64_t next_id = 1;

    // The write end is closed and the mailbox marked closed under one lock, so a Respond on
    // another thread either finishes its wake first or sees the mailbox closed.
    ~Loop() {
        {
            std::lock_guard lock(mailbox->mutex);
            mailbox->open = false;
            if (mailbox->wake_fd >= 0) ::close(mailbox->wake_fd);
        }
        if (wake_read >= 0) ::close(wake_read);
        if (listener >= 0) ::close(listener);
        for (auto& [id, connection] : connections) {
            if (connection.fd >= 0) ::close(connection.fd);
        }
    }

    // The listener is non-blocking, so this takes every pending client and stops at the first
    // failure other than an interrupt or an aborted handshake.
    void accept_all() {
        for (;;) {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // EAGAIN, or out of descriptors: try again on the next round
            }
            // Beyond the connection limit a client is closed at once, without any answer.
            if (connections.size() >= limits.connections || !set_non_blocking(fd)) {
                ::close(fd);
                continue;
            }
            // Answers go out as soon as they are written: with Nagle's algorithm a second small
            // write waits for the client's delayed acknowledgement, 40 ms per kept-alive call.
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // A new connection starts in the head phase with the idle deadline.
            Connection& connection = connections[next_id++];
            connection.fd = fd;
            connection.deadline = Clock::now() + limits.idle_time;
        }
    }

    // Only closes the socket; erasure waits until the end of the pass so that references and the
    // pass's id list stay valid.
    void close_connection(Connection& c) {
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
    }

    // Captures the mailbox and the id, not the connection, so it may run on any thread and at any
    // time.
    Respond respond_to(std::uint64_t id) {
        return [mailbox = mailbox, id](HttpResponse response) {
            std::lock_guard lock(mailbox->mutex);
            if (!mailbox->open) return;
            mailbox->answers.emplace_back(id, std::move(response));
            mailbox->wake();
        };
    }

    // Clears keep_alive so the connection closes after the answer; an unread body is never taken,
    // and the lingering phase discards what still arrives.
    void refuse(Connection& c, HttpResponse response) {
        c.keep_alive = false;
        start_sending(c, std::move(response));
    }

    // Reads what the socket holds, never more than the current part of a request may hold.
    void on_readable(std::uint64_t id, Connection& c) {
        // A local buffer of kChunk bytes, reused for every recv in this call.
        char buffer[kChunk];
        while (c.fd >= 0 && (c.phase == Connection::Phase::head || c.phase == Connection::Phase::body ||
                             c.phase == Connection::Phase::lingering)) {
            std::size_t room = sizeof buffer;
            if (c.phase == Connection::Phase::head) {
                // Lets at most one byte past the head limit in, enough to see the overflow: with a
                // limit of 65536 and 65000 bytes held, room is 537; once the limit is reached,
                // room is 1.
                room = std::min(room, limits.head + 1 - std::min(c.in.size(), limits.head));
            } else if (c.phase == Connection::Phase::body) {
                // Never reads past the declared body, so bytes of a next request stay in the
                // socket until this one is answered.
                room = static_cast<std::size_t>(
                    std::min<std::uint64_t>(room, c.body_size - c.request.body.size()));
            }
            // A return of 0 means the client ended its sending side, which closes the connection
            // here.
            ssize_t got = ::recv(c.fd, buffer, room, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got <= 0) {
                close_connection(c);  // the client left, or the socket failed
                return;
            }
            const auto size = static_cast<std::size_t>(got);
            // While lingering, bytes are read only to be thrown away.
            if (c.phase == Connection::Phase::lingering) continue;
            if (c.phase == Connection::Phase::body) {
                c.request.body.append(buffer, size);
            } else {
                c.in.append(buffer, size);
            }
            // advance may change the phase to waiting or sending, which ends this loop.
            advance(id, c);
        }
    }

    // Takes the request as far as the bytes at hand allow.
    void advance(std::uint64_t id, Connection& c) {
        if (c.phase == Connection::Phase::head) {
            // A request begins at its first byte that is not CR or LF; only then does the head
            // deadline replace the idle one.
            if (!c.request_begun) {
                // Blank lines before a request line are allowed and ignored.
                std::size_t blank = 0;
                while (blank < c.in.size() && (c.in[blank] == '\r' || c.in[blank] == '\n')) ++blank;
                c.in.erase(0, blank);
                if (c.in.empty()) return;
                c.request_begun = true;
                c.deadline = Clock::now() + limits.head_time;
            }
            std::size_t line_end = c.in.find('\n');
            // Measures up to the first newline, or all buffered bytes when none has come, so 20000
            // bytes without a newline under a 16384 limit get a 414 before the head ends.
            if ((line_end == std::string::npos ? c.in.size() : line_end) > limits.request_line) {
                refuse(c, refusal(414));
                return;
            }
            // Scanning resumes three bytes back so that an end of head split across two reads,
            // such as "\r\n" then "\r\n", is still found.
            std::size_t from = c.scanned >= 3 ? c.scanned - 3 : 0;
            std::size_t end = std::string::npos, terminator = 0;
            for (std::size_t i = c.in.find('\n', from); i != std::string::npos; i = c.in.find('\n', i + 1)) {
                // Accepts a blank line ending in LF or CRLF. For "GET / HTTP/1.1\r\n\r\n" the
                // first LF is at 15 and bytes 16 and 17 are CR LF, so end is 16, terminator 2 and
                // head_size 18.
                if (i + 1 < c.in.size() && c.in[i + 1] == '\n') {
                    end = i + 1, terminator = 1;
                    break;
                }
                if (i + 2 < c.in.size() && c.in[i + 1] == '\r' && c.in[i + 2] == '\n') {
                    end = i + 1, terminator = 2;
                    break;
                }
            }
            // With no end yet, only the bytes seen so far are marked scanned; more than the head
            // limit gets a 431.
            if (end == std::string::npos) {
                c.scanned = c.in.size();
                if (c.in.size() > limits.head) refuse(c, refusal(431));
                return;
            }
            const std::size_t head_size = end + terminator;
            if (head_size > limits.head) {
                refuse(c, refusal(431));
                return;
            }
            std::string head = c.in.substr(0, end);
            c.in.erase(0, head_size);
            c.scanned = 0;
            // The head is parsed, then screened, and only then is the body size checked against
            // the limit, so the screen can give its own answer to an oversized request.
            if (auto refused = parse_head(c, head)) {
                refuse(c, std::move(*refused));
                return;
            }
            if (auto refused = screen(c.request)) {
                refuse(c, std::move(*refused));
                return;
            }
            if (c.body_size > limits.body) {
                refuse(c, refusal(413));
                return;
            }
            // Only an exact "100-continue", in any letter case, with a non-empty body sends the
            // interim answer.
            if (c.body_size > 0 && c.request.header("Expect") && iequals(*c.request.header("Expect"), "100-continue")) {
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                // Small enough for any fresh socket buffer; were it refused, the client
                // sends its body after a wait of its own.
                [[maybe_unused]] auto sent = ::send(c.fd, kContinue.data(), kContinue.size(), kSendFlags);
            }
            c.phase = Connection::Phase::body;
            c.deadline = Clock::now() + limits.body_time;
            // Bytes that came in after the head become the start of the body; anything past the
            // declared size stays in `in` as the next request.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(c.in.size(), c.body_size));
            c.request.body.assign(c.in, 0, take);
            c.in.erase(0, take);
        }
        // A request with no body reaches the handler here at once. The request is moved out, then
        // replaced with a fresh one that carries a new Abandonment.
        if (c.phase == Connection::Phase::body && c.request.body.size() == c.body_size) {
            c.phase = Connection::Phase::waiting;
            handler(std::move(c.request), respond_to(id));
            c.request = HttpRequest{};
        }
    }

    // Fills the request from its head; an answer when the request is refused.
    std::optional<HttpResponse> parse_head(Connection& c, std::string_view head) {
        // Each call takes one line off `head` and strips a trailing CR, so lines ended by CRLF or
        // by LF alone both parse.
        auto next_line = [&head]() {
            auto newline = head.find('\n');
            std::string_view line = head.substr(0, newline);
            head = newline == std::string_view::npos ? std::string_view() : head.substr(newline + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return line;
        };
        std::string_view line = next_line();
        auto first_space = line.find(' ');
        auto last_space = line.rfind(' ');
        // The request line needs two distinct spaces: "GET /" is refused with a 400.
        if (first_space == std::string_view::npos || first_space == last_space) return refusal(400);
        std::string_view method = line.substr(0, first_space);
        std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
        std::string_view version = line.substr(last_space + 1);
        // The target is everything between the first and last space, so "GET /a b HTTP/1.1" yields
        // "/a b", which the space test refuses.
        if (!is_token(method) || target.empty() || target.find(' ') != std::string_view::npos) return refusal(400);
        // "HTTP/2.0" gets a 505; a version not starting with "HTTP/" gets a 400.
        if (version != "HTTP/1.1" && version != "HTTP/1.0") return refusal(version.starts_with("HTTP/") ? 505 : 400);
        c.request.method = method;
        c.request.target = target;

        while (!head.empty()) {
            line = next_line();
            if (line.empty()) continue;
            // A folded line continues the previous header: obsolete, and refused as allowed.
            if (line.front() == ' ' || line.front() == '\t') return refusal(400);
            auto colon = line.find(':');
            if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return refusal(400);
            // The count is checked before each header is added, so the limit itself is the most
            // headers kept.
            if (c.request.headers.size() >= limits.header_count) return refusal(431);
            c.request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }

        c.body_size = 0;
        // Any Transfer-Encoding header is refused with a 501.
        if (c.request.header("Transfer-Encoding")) return refusal(501);  // bodies come with a length here
        std::optional<std::uint64_t> length;
        for (const auto& [name, value] : c.request.headers) {
            if (!iequals(name, "Content-Length")) continue;
            // At most 19 digits keeps stoull within 64 bits: the largest, 9999999999999999999, is
            // below 2^64. Repeated headers must parse to one value, so "5" and "05" agree.
            if (value.empty() || value.size() > 19 || !std::all_of(value.begin(), value.end(), [](char ch) {
                    return ch >= '0' && ch <= '9';
                }))
                return refusal(400);
            std::uint64_t parsed = std::stoull(value);
            if (length && *length != parsed) return refusal(400);
            length = parsed;
        }
        c.body_size = length.value_or(0);

        auto connection = c.request.header("Connection");
        // HTTP/1.1 keeps the connection unless "close" is listed; HTTP/1.0 closes it unless
        // "keep-alive" is listed.
        c.keep_alive = version == "HTTP/1.1" ? !(connection && lists_token(*connection, "close"))
                                             : (connection && lists_token(*connection, "keep-alive"));
        c.head_only = c.request.method == "HEAD";
        return std::nullopt;
    }

    // Writes the status line and the given headers, minus Content-Length and Connection, then its
    // own Content-Length and, when closing, Connection: close. For HEAD the length is still sent
    // but no body follows. It then tries to send at once, which may finish the whole answer within
    // this call.
    void start_sending(Connection& c, HttpResponse response) {
        c.phase = Connection::Phase::sending;
        // keep_alive is false here after a refusal, so every refused request closes.
        c.close_after = !c.keep_alive;
        const std::uint64_t length = response.file ? response.length : response.body.size();
        std::string& out = c.out;
        out.clear();
        c.out_sent = 0;
        out += "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason_phrase(response.status)) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            if (iequals(name, "Content-Length") || iequals(name, "Connection")) continue;
            out.append(name).append(": ").append(value).append("\r\n");
        }
        out += "Content-Length: " + std::to_string(length) + "\r\n";
        if (c.close_after) out += "Connection: close\r\n";
        out += "\r\n";
        c.file.reset();
        c.file_left = 0;
        if (!c.head_only) {
            if (response.file) {
                c.file = std::move(response.file);
                c.file_offset = response.offset;
                c.file_left = response.length;
            } else {
                out += response.body;
            }
        }
        c.deadline = Clock::now() + limits.send_stall;
        on_writable(c);
    }

    // Sends what is in `out`; once all of it is gone, it reads the next piece of the file, at most
    // kChunk bytes, into `out`. Every successful send pushes the deadline, so send_stall bounds a
    // stall, not the whole transfer.
    void on_writable(Connection& c) {
        while (c.fd >= 0 && c.phase == Connection::Phase::sending) {
            if (c.out_sent == c.out.size()) {
                if (c.file_left == 0) {
                    finish_response(c);
                    return;
                }
                c.out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, c.file_left)));
                std::size_t got = c.file->read(c.file_offset, c.out.data(), c.out.size());
                if (got == 0) {
                    close_connection(c);  // the file shrank: the promised length cannot be kept
                    return;
                }
                c.out.resize(got);
                c.out_sent = 0;
                c.file_offset += got;
                c.file_left -= got;
            }
            ssize_t sent = ::send(c.fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent, kSendFlags);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (sent <= 0) {
                close_connection(c);
                return;
            }
            c.out_sent += static_cast<std::size_t>(sent);
            c.deadline = Clock::now() + limits.send_stall;
        }
    }

    // Frees the buffers, then either keeps the connection for a next request or begins closing it.
    void finish_response(Connection& c) {
        c.out = std::string();
        c.out_sent = 0;
        c.file.reset();
        if (c.close_after) {
            ::shutdown(c.fd, SHUT_WR);
            c.phase = Connection::Phase::lingering;
            c.in = std::string();
            c.deadline = Clock::now() + kLingerTime;
            return;
        }
        // A kept-alive connection returns to the head phase with the idle deadline until the next
        // request's first byte.
        c.phase = Connection::Phase::head;
        c.request_begun = false;
        c.deadline = Clock::now() + limits.idle_time;
    }

    // An idle connection with no request begun closes silently; a request stalled in its head or
    // body gets a 408; a stalled send or the end of lingering closes the connection.
    void on_deadline(Connection& c) {
        switch (c.phase) {
            case Connection::Phase::head:
                if (c.request_begun) {
                    refuse(c, refusal(408));
                } else {
                    close_connection(c);
                }
                break;
            case Connection::Phase::body:
                refuse(c, refusal(408));
                break;
            case Connection::Phase::waiting:
                break;
            case Connection::Phase::sending:
            case Connection::Phase::lingering:
                close_connection(c);
                break;
        }
    }

    // Takes all answers under the lock in one swap, so handlers can keep posting while the answers
    // are sent. An answer whose connection is gone, or is no longer waiting, is dropped.
    void deliver_answers() {
        std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
        {
            std::lock_guard lock(mailbox->mutex);
            answers.swap(mailbox->answers);
        }
        for (auto& [id, response] : answers) {
            auto found = connections.find(id);
            if (found == connections.end() || found->second.phase != Connection::Phase::waiting) continue;
            Connection& c = found->second;
            start_sending(c, std::move(response));
            // Bytes of a next request may have come with this one.
            if (c.fd >= 0 && c.phase == Connection::Phase::head && !c.in.empty()) advance(id, c);
        }
    }

    bool stopping() {
        std::lock_guard lock(mailbox->mutex);
        return mailbox->stopping;
    }

    // Returns false without a listener or when poll fails other than by interruption.
    bool run() {
        if (listener < 0) return false;
        std::vector<pollfd> polled;
        std::vector<std::uint64_t> ids;
        while (!stopping()) {
            polled.clear();
            ids.clear();
            // Index 0 is the wake pipe, 1 the listener, and connection i sits at i + 2.
            polled.push_back({wake_read, POLLIN, 0});
            polled.push_back({listener, POLLIN, 0});
            auto now = Clock::now();
            auto next_deadline = Clock::time_point::max();
            for (auto& [id, c] : connections) {
                short events = 0;
                switch (c.phase) {
                    case Connection::Phase::head:
                    case Connection::Phase::body:
                    case Connection::Phase::lingering:
                        events = POLLIN;
                        break;
                    // Where POLLRDHUP is absent, no events are asked for; poll still reports
                    // hang-ups and errors.
                    case Connection::Phase::waiting:
#ifdef POLLRDHUP
                        events = POLLRDHUP;  // only to notice a client that gave up waiting
#endif
                        break;
                    case Connection::Phase::sending:
                        events = POLLOUT;
                        break;
                }
                // A waiting connection has no deadline, so it never shortens the poll timeout.
                if (c.phase != Connection::Phase::waiting) next_deadline = std::min(next_deadline, c.deadline);
                polled.push_back({c.fd, events, 0});
                ids.push_back(id);
            }
            int timeout = -1;
            if (next_deadline != Clock::time_point::max()) {
                // Rounding up keeps the loop from waking just before a deadline and spinning: 1.2
                // ms left waits 2 ms. The wait is kept between 0 and 60 seconds.
                auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - now).count();
                timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
            }
            int ready = ::poll(polled.data(), polled.size(), timeout);
            // After an interruption the revents stay zero, so the pass handles nothing and
            // rebuilds the list.
            if (ready < 0 && errno != EINTR) return false;

            if (polled[0].revents) {
                char drain[256];
                // The pipe is non-blocking, so draining stops once it is empty.
                while (::read(wake_read, drain, sizeof drain) > 0) {
                }
            }
            if (polled[1].revents & POLLIN) accept_all();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const short revents = polled[i + 2].revents;
                if (!revents) continue;
                Connection& c = connections[ids[i]];
                // Any event on a waiting connection closes it; its later answer then finds no
                // entry.
                if (c.phase == Connection::Phase::waiting) {
                    close_connection(c);  // the client hung up; its answer will find no one
                } else if (revents & (POLLIN | POLLHUP | POLLERR) && c.phase != Connection::Phase::sending) {
                    on_readable(ids[i], c);
                } else if (revents & (POLLOUT | POLLHUP | POLLERR)) {
                    on_writable(c);
                }
            }
            deliver_answers();
            now = Clock::now();
            // Deadlines are checked after all events and answers, and each connection closed
            // during the pass is erased here.
            for (auto it = connections.begin(); it != connections.end();) {
                if (it->second.fd >= 0 && it->second.phase != Connection::Phase::waiting && it->second.deadline <= now)
                    on_deadline(it->second);
                it = it->second.fd < 0 ? connections.erase(it) : std::next(it);
            }
        }
        return true;
    }
};

// If the pipe cannot be made, wake_read stays -1 and listen() then refuses.
HttpServer::HttpServer(HttpLimits limits, Screen screen, Handler handler) : loop_(std::make_unique<Loop>()) {
    loop_->limits = limits;
    loop_->screen = std::move(screen);
    loop_->handler = std::move(handler);
    int pipe_fds[2];
    if (::pipe(pipe_fds) == 0) {
        // Both ends are non-blocking, so a Respond never blocks on a full pipe and the drain loop
        // stops when the pipe is empty.
        set_non_blocking(pipe_fds[0]);
        set_non_blocking(pipe_fds[1]);
        loop_->wake_read = pipe_fds[0];
        loop_->mailbox->wake_fd = pipe_fds[1];
    }
}

HttpServer::~HttpServer() = default;

std::optional<int> HttpServer::listen(int port) {
    if (loop_->wake_read < 0) return std::nullopt;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // getsockname reads back the port the system chose when `port` is 0.
    if (!set_non_blocking(fd) || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 128) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    loop_->listener = fd;
    return ntohs(address.sin_port);
}

bool HttpServer::run() { return loop_->run(); }

// Sets the flag under the mailbox lock and wakes the loop so that a poll with no timeout returns.
void HttpServer::stop() {
    std::lock_guard lock(loop_->mailbox->mutex);
    loop_->mailbox->stopping = true;
    if (loop_->mailbox->open) loop_->mailbox->wake();
}

}  // namespace brivo::host::web
