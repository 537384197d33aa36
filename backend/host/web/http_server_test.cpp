/*
 * Tests the HTTP server over real loopback connections. A raw Client writes bytes exactly as given
 * and parses each answer itself, keeping leftover bytes for the next read so pipelined answers
 * come apart. The HttpServerTest fixture starts a server on a system-chosen port on its own thread
 * and stops and joins it in TearDown. The fixture's handler parks each "/wait/N" request's Respond
 * callback and client Abandonment in maps guarded by one mutex, so a test can answer them later,
 * from any thread and in any order.
 */
#include "host/web/http_server.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace brivo::host::web {
namespace {

using namespace std::chrono_literals;

// One parsed answer. A status of 0 means no complete head arrived before the connection ended or
// the receive wait ran out.
struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// A raw client: sends bytes as given and reads answers as they come.
class Client {
public:
    // A receive_buffer of 0 keeps the system's size. A small nonzero value makes the connection
    // accept little at a time, so the server has to stream a large answer in parts.
    explicit Client(int port, int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{5, 0};  // long enough never to fire unless the server stays silent
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // A failed connect is only recorded here; tests that care assert on connected().
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }

    // Loops because one ::send may take only part of the bytes. MSG_NOSIGNAL makes writing to a
    // connection the server has closed return an error instead of raising SIGPIPE in the test
    // process.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;  // the server may refuse before all of it is sent
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }

    // The next answer; status 0 when the connection ended or stayed silent first.
    Answer read(bool head_only = false) {
        Answer answer;
        std::size_t end;
        // Reads until a blank line ends the head. Bytes past it stay in buffer_ for the next read,
        // which is how pipelined answers are told apart.
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) return answer;
        }
        std::string head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        std::size_t line_end = head.find("\r\n");
        // Reads the status from fixed columns: in "HTTP/1.1 200 OK", the characters 9 to 11 are
        // "200".
        answer.status = std::atoi(head.substr(9, 3).c_str());
        // Splits each header line at its first colon and takes the value from two characters
        // later, assuming ": ". For example, "Content-Length: 7" becomes "content-length" → "7". A
        // repeated name keeps its last value.
        while (line_end != std::string::npos) {
            std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
            std::size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            answer.headers[name] = line.substr(colon + 2);
        }
        // A HEAD answer states a Content-Length but carries no body, so head_only reads none. An
        // answer without Content-Length gets an empty body.
        std::size_t length =
            head_only || !answer.headers.count("content-length") ? 0 : std::stoul(answer.headers["content-length"]);
        while (buffer_.size() < length) {
            // A connection that ends partway through the body yields an empty Answer with status
            // 0.
            if (!fill()) return Answer{};
        }
        answer.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return answer;
    }

    // Whether the server ends the connection with nothing more to say.
    bool closed_by_server() {
        // Reads one byte at a time and appends each to buffer_. The result is true only if the end
        // or a reset comes with nothing buffered, so any stray answer makes it false. A 5 s
        // receive timeout also gives false.
        char byte;
        for (;;) {
            ssize_t got = ::recv(fd_, &byte, 1, 0);
            if (got == 0 || (got < 0 && errno == ECONNRESET)) return buffer_.empty();
            if (got < 0) return false;  // silent until the wait ran out
            buffer_ += byte;
        }
    }

private:
    // One recv of up to 64 KiB. It returns false on end of stream, an error or a timeout.
    bool fill() {
        char chunk[65536];
        ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

// A server on its own thread. "/echo" answers the method and body at once; "/wait/N" is
// answered only when the test says so; a request with "X-Refuse" is refused at its head.
class HttpServerTest : public ::testing::Test {
protected:
    // listen(0) lets the system pick a free port, which it returns. run() then serves on its own
    // thread until TearDown calls stop().
    void start(HttpLimits limits = {}) {
        server_ = std::make_unique<HttpServer>(
            limits,
            [](const HttpRequest& request) -> std::optional<HttpResponse> {
                // This first callback sees each request at its head. Returning a response refuses
                // the request there, before its body is read.
                if (request.header("x-refuse")) return HttpResponse::text(403, "text/plain", "refused");
                return std::nullopt;
            },
            [this](HttpRequest request, HttpServer::Respond respond) {
                // Parks the answer and the client's Abandonment under the N of "/wait/N", so the
                // test decides when, and whether, the request is answered.
                if (request.path().starts_with("/wait/")) {
                    std::lock_guard lock(mutex_);
                    waiting_[std::string(request.path().substr(6))] = std::move(respond);
                    clients_[std::string(request.path().substr(6))] = request.client;
                    return;
                }
                // Echoes the method, the decoded token query parameter (or "-"), and the body. For
                // example, "POST /echo?token=a%20b+c" with body "hello" gives "POST a b c hello".
                std::string token = request.query_param("token").value_or("-");
                respond(HttpResponse::text(200, "text/plain", request.method + " " + token + " " + request.body));
            });
        auto bound = server_->listen(0);
        ASSERT_TRUE(bound);
        port_ = *bound;
        thread_ = std::thread([this] { server_->run(); });
    }
    // Does nothing if start was never called. Otherwise stop() makes run() return, so the join can
    // finish.
    void TearDown() override {
        if (!server_) return;
        server_->stop();
        thread_.join();
    }

    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return waiting_.size();
    }
    // The entry is taken out and erased under the lock, and respond is called after it is
    // released, so the lock guards only the map. at() throws if no request with that id is parked.
    void answer_waiting(const std::string& id, std::string body) {
        HttpServer::Respond respond;
        {
            std::lock_guard lock(mutex_);
            respond = std::move(waiting_.at(id));
            waiting_.erase(id);
        }
        respond(HttpResponse::text(200, "text/plain", std::move(body)));
    }
    // Polls every 10 ms, up to 500 times (5 s), then asserts the exact count.
    void wait_for_waiting(std::size_t count) {
        for (int i = 0; i < 500 && waiting() < count; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(waiting(), count);
    }

    int port_ = 0;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, HttpServer::Respond> waiting_;
    // The Abandonment of each parked request, which the test checks to see whether its client has
    // gone.
    std::map<std::string, std::shared_ptr<Abandonment>> clients_;
};

TEST_F(HttpServerTest, AnswersKeptAliveAndPipelinedRequestsInOrder) {
    start();
    Client client(port_);
    ASSERT_TRUE(client.connected());
    // Both requests go in one write. The CRLF after "hello" lies between the two requests and must
    // not end the first answer or spoil the second.
    client.send(
        "POST /echo?token=a%20b+c HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
        "\r\nGET /echo HTTP/1.1\r\nHost: x\r\n\r\n");
    Answer first = client.read();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "POST a b c hello");
    // A kept-alive answer carries no Connection header.
    EXPECT_EQ(first.headers.count("connection"), 0u);
    EXPECT_EQ(client.read().body, "GET - ");

    client.send("HEAD /echo HTTP/1.1\r\nHost: x\r\n\r\n");
    Answer head = client.read(/*head_only=*/true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], "7");  // "HEAD - "
    client.send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
    // With "Expect: 100-continue", the server sends an interim 100 answer before the client sends
    // the body. read() parses it as an answer with no body.
    EXPECT_EQ(client.read().status, 100);
    client.send("abc");
    EXPECT_EQ(client.read().body, "POST - abc");
}

TEST_F(HttpServerTest, RefusesWhatIsTooLargeOrMalformedAndClosesTheConnection) {
    HttpLimits limits;
    limits.request_line = 64;
    limits.head = 512;
    limits.header_count = 5;
    limits.body = 100;
    // Small limits, so each case below crosses exactly one of them.
    start(limits);
    struct Case {
        const char* label;
        std::string sent;
        int status;
    };
    const std::string host = "Host: h\r\n";
    // Some worked limits. "too many headers" sends Host plus A to E, which is 6 headers against a
    // limit of 5. The chunk size 65 in hex is 101 bytes, one over the body limit of 100. 100,000
    // bytes without a line end exceed the 64-byte line limit before any line is complete. HTTP/1.0
    // needs no Host and closes after its 200.
    const Case cases[] = {
        {"request line too long", "GET /" + std::string(70, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"request line that never ends", std::string(100'000, 'a'), 414},
        {"headers too long", "GET / HTTP/1.1\r\nX-Long: " + std::string(600, 'b') + "\r\n\r\n", 431},
        {"headers that never end", "GET / HTTP/1.1\r\n" + std::string(100'000, 'c'), 431},
        {"too many headers", "GET / HTTP/1.1\r\n" + host + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", 431},
        {"body too long", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 101\r\n\r\n", 413},
        {"chunked body too long", "POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n65\r\n", 413},
        {"unknown transfer coding", "POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"a coding before chunked",
         "POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", 501},
        {"chunked named twice",
         "POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"two Origins", "GET / HTTP/1.1\r\n" + host + "Origin: http://a\r\nOrigin: http://b\r\n\r\n", 400},
        {"two lengths", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"two equal lengths",
         "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 2\r\n\r\nab", 400},
        {"a length and chunks",
         "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"length not a number", "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 1x\r\n\r\na", 400},
        {"folded header", "GET / HTTP/1.1\r\n" + host + "A: 1\r\n  2\r\n\r\n", 400},
        {"bare CR in a value", "GET / HTTP/1.1\r\n" + host + "A: 1\r2\r\n\r\n", 400},
        {"NUL in a value", "GET / HTTP/1.1\r\n" + host + std::string("A: 1\0002\r\n\r\n", 11), 400},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"unknown version", "GET / HTTP/2.0\r\n" + host + "\r\n", 505},
        // The body of a refused request must never be read as the next request.
        {"refused at its head",
         "POST /echo HTTP/1.1\r\n" + host + "X-Refuse: 1\r\nContent-Length: 32\r\n\r\n" +
             "GET /echo HTTP/1.1\r\n" + host + "\r\n",
         403},
        {"HTTP/1.0 without keep-alive", "GET /echo HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh connection per case, since every case must end with the server closing it.
        Client client(port_);
        client.send(c.sent);
        Answer answer = client.read();
        EXPECT_EQ(answer.status, c.status);
        // Every case, including the HTTP/1.0 200, must announce that the connection closes.
        EXPECT_EQ(answer.headers["connection"], "close");
        // True only if the server closes with nothing after the one answer, so a body misread as a
        // second request fails here.
        EXPECT_TRUE(client.closed_by_server());
    }
}

TEST_F(HttpServerTest, EndsRequestsThatStallAtTheirDeadline) {
    HttpLimits limits;
    limits.head_time = 300ms;
    limits.body_time = 300ms;
    limits.idle_time = 300ms;
    // Deadlines of 300 ms, far below the client's 5 s receive wait, so a server that misses a
    // deadline fails the test instead of passing by timeout.
    start(limits);
    struct Case {
        const char* label;
        const char* sent;
        int status;  // 0: closed without an answer
    };
    // "nothing asked" expects the idle connection to be closed with no 408. The last case expects
    // the idle deadline to apply once an answer is finished.
    const Case cases[] = {
        {"headers never finished", "GET /echo HTTP/1.1\r\nX-Slow: ", 408},
        {"body never finished", "POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc", 408},
        {"chunks never finished", "POST /echo HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc", 408},
        {"nothing asked", "", 0},
        {"a finished answer, then nothing", "GET /echo HTTP/1.1\r\nHost: h\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Client client(port_);
        client.send(c.sent);
        // A status of 0 expects no answer, so only the close is checked.
        if (c.status) {
            EXPECT_EQ(client.read().status, c.status);
        }
        EXPECT_TRUE(client.closed_by_server());
    }

    // The deadline counts from a request's first byte: trickling does not extend it.
    Client trickling(port_);
    // Sends one byte every 50 ms, up to 40 times (2 s). The non-blocking MSG_PEEK looks for an
    // answer without taking it, so read() can still parse it afterwards.
    trickling.send("GET /echo HTTP/1.1\r\n");
    bool answered = false;
    for (int i = 0; i < 40 && !answered; ++i) {
        std::this_thread::sleep_for(50ms);
        // Once the server has closed, this send fails, and Client::send returns quietly.
        trickling.send("X");
        char byte;
        answered = ::recv(trickling.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(trickling.read().status, 408);
}

TEST_F(HttpServerTest, AnswersOthersWhileAnswersWaitAndClientsTrickle) {
    start();
    std::vector<std::unique_ptr<Client>> slow, waiting_clients;
    // 50 connections stalled mid-head and 50 parked requests stay open at once while other clients
    // are served.
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<Client>(port_));
        slow.back()->send("GET /echo HTTP/1.1\r\nX-Slow: ");
        waiting_clients.push_back(std::make_unique<Client>(port_));
        waiting_clients.back()->send("GET /wait/" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n");
    }
    // All 50 handlers must have run before the test goes on.
    wait_for_waiting(50);
    // A byte more on each stalled connection must not hold up the server.
    for (auto& client : slow) client->send("x");

    Client other(port_);
    other.send("GET /echo HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(other.read().status, 200);

    // Answers given from another thread, in any order, each reach their own client; one
    // whose client has gone is dropped.
    waiting_clients[7].reset();
    // Answers in reverse order from a thread other than the server's. This includes id 7, whose
    // client was closed just before.
    std::thread answering([this] {
        for (int i = 49; i >= 0; --i) answer_waiting(std::to_string(i), "answer " + std::to_string(i));
    });
    answering.join();
    for (int i = 0; i < 50; ++i) {
        if (i == 7) continue;
        EXPECT_EQ(waiting_clients[i]->read().body, "answer " + std::to_string(i));
    }
    // After dropping the answer for the closed client, the server still serves the others.
    other.send("GET /echo HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(other.read().status, 200);
}

// Nagle's algorithm would hold a second small write until the client's delayed
// acknowledgement, 40 ms per call on a kept-alive connection.
TEST_F(HttpServerTest, SendsWithoutWaitingForAcknowledgements) {
    start();
    Client client(port_);
    client.send("GET /echo HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_EQ(client.read().status, 200);
    // The client's local address is the server end's peer address, which is how the loop below
    // finds that end.
    sockaddr_in mine{};
    socklen_t size = sizeof mine;
    ASSERT_EQ(::getsockname(client.fd(), reinterpret_cast<sockaddr*>(&mine), &size), 0);

    // The server's end of this connection is one of this process's own descriptors.
    std::optional<int> nodelay;
    // The server runs in this process, so its end of the connection is among the descriptors
    // listed in /proc/self/fd.
    DIR* fds = ::opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    while (const dirent* entry = ::readdir(fds)) {
        int fd = std::atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t peer_size = sizeof peer;
        // Skips the client's own descriptor and any descriptor without a peer, such as non-sockets
        // and the listening socket, for which getpeername fails.
        if (fd == client.fd() || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
        if (peer.sin_port != mine.sin_port || peer.sin_addr.s_addr != mine.sin_addr.s_addr) continue;
        int value = 0;
        socklen_t value_size = sizeof value;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &value_size) == 0) nodelay = value;
    }
    ::closedir(fds);
    ASSERT_TRUE(nodelay) << "the server's end was not found";
    // A nonzero TCP_NODELAY means small writes go out at once.
    EXPECT_NE(*nodelay, 0);
}

// A file answer larger than every socket buffer on the way: the request behind it, sent
// at once, must be answered as soon as the file has gone out.
TEST_F(HttpServerTest, StreamsFileAnswersAndAnswersWhatWasPipelinedBehindThem) {
    char path[] = "/tmp/brivo-http-server-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // 8,000,000 bytes cycling a to z, so a byte at the wrong offset shows up in the comparison.
    std::string content(8'000'000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
    auto opened = platform::ReadOnlyFile::open(path);
    ::unlink(path);
    ASSERT_TRUE(opened);
    auto file = std::make_shared<const platform::ReadOnlyFile>(std::move(opened.value()));

    server_ = std::make_unique<HttpServer>(
        HttpLimits{}, [](const HttpRequest&) { return std::optional<HttpResponse>(); },
        [file](HttpRequest request, HttpServer::Respond respond) {
            if (request.path() != "/media") return respond(HttpResponse::text(200, "text/plain", "next"));
            HttpResponse response;
            response.status = 206;
            // Content-Range 10-7000009 covers 7,000,000 bytes. The handler's Content-Length of 1
            // is expected to give way to the FileBody's length, as checked below.
            response.headers = {{"Content-Length", "1"}, {"Content-Range", "bytes 10-7000009/8000000"}};
            // HEAD passes no file but the same offset and length, so its answer states the GET
            // length and sends no bytes.
            response.file = FileBody{request.method == "HEAD" ? nullptr : file, 10, 7'000'000};
            respond(std::move(response));
        });
    port_ = *server_->listen(0);
    thread_ = std::thread([this] { server_->run(); });

    // A 4096-byte receive buffer keeps the 7 MB answer from fitting in the socket buffers, so the
    // server must wait for room and resume.
    Client client(port_, /*receive_buffer=*/4096);
    client.send(
        "GET /media HTTP/1.1\r\nHost: h\r\n\r\nHEAD /media HTTP/1.1\r\nHost: h\r\n\r\n"
        "GET /next HTTP/1.1\r\nHost: h\r\n\r\n");
    Answer answer = client.read();
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.headers["content-length"], "7000000");
    // EXPECT_TRUE on == keeps a failure from printing both multi-megabyte strings.
    EXPECT_TRUE(answer.body == content.substr(10, 7'000'000));
    Answer head = client.read(/*head_only=*/true);
    EXPECT_EQ(head.headers["content-length"], "7000000");
    EXPECT_EQ(client.read().body, "next");  // nothing of the HEAD answer came between
}

}  // namespace
}  // namespace brivo::host::web

namespace brivo::host::web {
namespace {

// Work on a request learns when its client has closed the connection, so that it can stop
// waiting on the client's behalf; a client that only ended its sending side still waits,
// and gets its answer after interim ones it skips.
TEST_F(HttpServerTest, TellsWhenAWaitingClientHasGoneButNotWhenItHalfCloses) {
    start();
    Client closing(port_), half_closing(port_);
    closing.send("GET /wait/closing HTTP/1.1\r\nHost: h\r\n\r\n");
    half_closing.send("GET /wait/half HTTP/1.1\r\nHost: h\r\n\r\n");
    wait_for_waiting(2);
    std::shared_ptr<Abandonment> gone, staying;
    {
        std::lock_guard lock(mutex_);
        gone = clients_.at("closing");
        staying = clients_.at("half");
    }
    // Not yet abandoned while the client is still connected.
    EXPECT_FALSE(gone->abandoned());
    // A full close, while the other client next only ends its sending side.
    closing.close();
    ::shutdown(half_closing.fd(), SHUT_WR);
    // Polls every 10 ms for up to 3 s.
    for (int i = 0; i < 300 && !gone->abandoned(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone->abandoned());
    // Half a second in which a wrong abandonment of the half-closed client would show.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(staying->abandoned());

    answer_waiting("half", "still here");
    // Answering a request whose client is gone must not disturb the server or the other
    // connection.
    answer_waiting("closing", "nobody to tell");
    // A half-closed client can still receive. Interim 100 answers are read past until the final
    // one arrives.
    Answer answer = half_closing.read();
    while (answer.status == 100) answer = half_closing.read();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "still here");
}

}  // namespace
}  // namespace brivo::host::web
