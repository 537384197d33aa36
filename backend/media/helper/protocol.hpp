#pragma once

// What the application and its media helper say to each other over their channel. Every
// message is a frame: its length in four bytes (least significant first), then that many
// bytes. The helper sends one `ready` answer once it has started, then one answer for each
// request, one request at a time.
//
// A request: its kind (one byte), its time limit in milliseconds (four bytes), then the
// file's path as it came, any bytes.
// An answer: its kind (one byte), then a length (eight bytes) or a text.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivo::media::helper::protocol {

// The helper program's file name. No user runs it, so packages install it in a folder of the
// package's own under libexec (helper_reader.hpp: helper_program).
inline constexpr char kHelperName[] = "brivo-rezevi-media-worker";

// Larger frames are refused before anything is allocated for them: a thumbnail is a few
// hundred kilobytes, a path a few kilobytes.
inline constexpr std::uint32_t kLargestFrame = 64u * 1024 * 1024;

struct Request {
    enum class Kind : char {
        duration = 'd',
        thumbnail = 't',
        // Only a helper started with kTestRequests honours these; others answer `refused`.
        crash = 'c',  // ends the helper as a crashing decoder would
        hang = 'h',   // never answers, as a decoder stuck in a read would
    };
    Kind kind = Kind::duration;
    std::chrono::milliseconds limit{0};
    std::string path;
};

struct Answer {
    enum class Kind : char {
        ready = 'r',
        nothing = 'n',   // no length, no picture
        length = 'l',    // `length` in milliseconds
        picture = 'p',   // `text` is a PNG data URL
        failure = 'f',   // `text` says what failed while making a picture
        refused = 'x',   // a request this helper does not take; `text` says why
    };
    Kind kind = Kind::nothing;
    std::int64_t length = 0;
    std::string text;
};

// The helper's argument that lets it take the test-only requests.
inline constexpr std::string_view kTestRequests = "--test-requests";

// A whole frame, length included.
std::string frame(const Request& request);
std::string frame(const Answer& answer);

// The length a frame's first four bytes announce.
std::uint32_t frame_length(const char (&head)[4]);

// A frame's body (the bytes after its length), or nothing when it is malformed.
std::optional<Request> read_request(std::string_view body);
std::optional<Answer> read_answer(std::string_view body);

}  // namespace brivo::media::helper::protocol
