#pragma once

// A small HTTP/1.1 server on the loopback interface for the browser host. One thread runs
// every connection asynchronously, so that neither a slow client nor a request whose
// answer comes much later (a picker waiting for its author) holds anything but its own
// connection. Every part of a request has a size limit and a deadline, and a request that
// is refused is answered and its connection closed, so its body is never read. A
// connection takes one request at a time: the next one is read only once the answer to
// the last has gone out, so answers leave in the order of their requests. While an answer
// is awaited the connection is still watched, so that a client that leaves is noticed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/abandonment.hpp"
#include "platform/files.hpp"

namespace brivo::host::web {

struct HttpLimits {
    std::size_t request_line = 16 * 1024;  // a media URL holds a whole path, percent-encoded
    std::size_t head = 64 * 1024;           // request line and header lines together
    std::size_t header_count = 100;
    std::uint64_t body = 64ull * 1024 * 1024;  // with Content-Length or chunked
    // From a request's first byte to the end of its headers, and from there to the end of
    // its body.
    std::chrono::milliseconds head_time{10'000};
    std::chrono::milliseconds body_time{30'000};
    // A kept-alive connection with no request begun; an answer the client does not take.
    std::chrono::milliseconds idle_time{60'000};
    std::chrono::milliseconds send_stall{60'000};
    std::size_t connections = 512;  // more are closed at once
};

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query, still percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Abandoned by the server when the client closes its connection before the answer has
    // gone out. A client that only ends its sending side (a half-close) still waits for its
    // answer and is not taken for gone.
    std::shared_ptr<Abandonment> client = std::make_shared<Abandonment>();

    std::string_view path() const;   // the target before "?"
    std::string_view query() const;  // after "?", or empty
    std::optional<std::string_view> header(std::string_view name) const;  // any letter case
    std::optional<std::string> query_param(std::string_view name) const;  // percent-decoded
};

// A body read from an open file while it is sent, a chunk at a time, never whole.
struct FileBody {
    std::shared_ptr<const platform::ReadOnlyFile> file;  // may be empty for HEAD
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct HttpResponse {
    int status = 200;
    // Content-Length and Connection are the server's own; any given here are dropped.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the body is these bytes of a file instead (and a HEAD answer tells their
    // length).
    std::optional<FileBody> file;

    static HttpResponse text(int status, std::string content_type, std::string body);
};

class HttpServer {
public:
    // Called once per answer, from any thread, at any later time.
    using Respond = std::function<void(HttpResponse)>;
    // Looks at a request once its headers have arrived, before its body is read. An answer
    // refuses the request: it is sent and the connection closed.
    using Screen = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    // A whole request that passed the screen. Runs on the server's thread: anything slow
    // belongs elsewhere, with `respond` carried along.
    using Handler = std::function<void(HttpRequest, Respond)>;

    HttpServer(HttpLimits limits, Screen screen, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: any free port); the bound port, or nothing.
    // Call once, before run().
    std::optional<int> listen(int port);
    // Serves until stop(); false when the server could not run at all.
    bool run();
    // From any thread; run() returns soon after.
    void stop();

    struct Impl;  // defined, with the connections that share it, in the source file

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace brivo::host::web
