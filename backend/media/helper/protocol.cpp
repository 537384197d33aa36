/*
 * Builds and parses the frames exchanged with the helper. put and get write and read integers
 * least significant byte first. The frame builders prepend the body's length, and the readers
 * check the kind byte and size, returning nothing for a malformed body so either side can stop.
 */
#include "media/helper/protocol.hpp"

#include <algorithm>
#include <limits>

namespace brivo::media::helper::protocol {

namespace {

// For example, 300 (0x012C) in 4 bytes becomes 0x2C 0x01 0x00 0x00.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// It reads from the last byte backwards, so the first byte ends up lowest. `in` must hold at least
// `bytes` bytes.
std::uint64_t get(std::string_view in, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    return value;
}

std::string with_length(std::string body) {
    std::string out;
    put(out, body.size(), 4);
    return out + body;
}

}  // namespace

std::string frame(const Request& request) {
    std::string body(1, static_cast<char>(request.kind));
    // A negative limit is sent as 0. A limit above the 32-bit maximum, about 49.7 days in
    // milliseconds, is capped at it.
    const auto limit = std::clamp<std::int64_t>(request.limit.count(), 0, std::numeric_limits<std::uint32_t>::max());
    put(body, static_cast<std::uint64_t>(limit), 4);
    // The path follows raw, NULs included, because the length prefix marks where it ends.
    return with_length(body + request.path);
}

std::string frame(const Answer& answer) {
    std::string body(1, static_cast<char>(answer.kind));
    if (answer.kind == Answer::Kind::length) {
        // A negative length survives the cast to unsigned and back at read_answer.
        put(body, static_cast<std::uint64_t>(answer.length), 8);
    } else {
        body += answer.text;
    }
    return with_length(std::move(body));
}

std::uint32_t frame_length(const char (&head)[4]) {
    return static_cast<std::uint32_t>(get(std::string_view(head, 4), 4));
}

std::optional<Request> read_request(std::string_view body) {
    // Kind plus limit is 5 bytes, so the shortest valid request has an empty path.
    if (body.size() < 5) return std::nullopt;
    Request request;
    // An unknown kind byte makes the request malformed, and the helper then exits.
    switch (static_cast<Request::Kind>(body[0])) {
        case Request::Kind::duration:
        case Request::Kind::thumbnail:
        case Request::Kind::crash:
        case Request::Kind::hang:
            request.kind = static_cast<Request::Kind>(body[0]);
            break;
        default:
            return std::nullopt;
    }
    request.limit = std::chrono::milliseconds(get(body.substr(1), 4));
    request.path = std::string(body.substr(5));
    return request;
}

std::optional<Answer> read_answer(std::string_view body) {
    if (body.empty()) return std::nullopt;
    Answer answer;
    answer.kind = static_cast<Answer::Kind>(body[0]);
    switch (answer.kind) {
        case Answer::Kind::length:
            // A length answer must be exactly the kind byte plus 8 bytes.
            if (body.size() != 9) return std::nullopt;
            answer.length = static_cast<std::int64_t>(get(body.substr(1), 8));
            return answer;
        case Answer::Kind::ready:
        case Answer::Kind::nothing:
        case Answer::Kind::picture:
        case Answer::Kind::failure:
        case Answer::Kind::refused:
            answer.text = std::string(body.substr(1));
            return answer;
    }
    // Reached only for a kind byte outside the enum.
    return std::nullopt;
}

}  // namespace brivo::media::helper::protocol
