// The media helper: reads video lengths and decodes thumbnails for the application that
// started it, one request at a time, over the channel it was given (see helper_reader.hpp).
// It holds nothing of the author's, so when a file crashes a decoder or a read never
// returns, the application ends this process and loses one answer.

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "media/gstreamer/duration.hpp"
#include "media/gstreamer/pipeline.hpp"
#include "media/gstreamer/thumbnail.hpp"
#include "media/helper/protocol.hpp"
#include "platform/child_process.hpp"

namespace {

using namespace brivo;
namespace protocol = media::helper::protocol;
using protocol::Answer;
using protocol::Request;

Answer answer(const Request& request, bool test_requests) {
    switch (request.kind) {
        case Request::Kind::duration: {
            auto length = media::gstreamer::read_duration(request.path, request.limit);
            if (!length) return Answer{Answer::Kind::nothing, 0, {}};
            return Answer{Answer::Kind::length, *length, {}};
        }
        case Request::Kind::thumbnail: {
            auto picture = media::gstreamer::decode_thumbnail(request.path, request.limit);
            if (!picture) return Answer{Answer::Kind::failure, 0, std::move(picture.error())};
            if (!picture.value()) return Answer{Answer::Kind::nothing, 0, {}};
            return Answer{Answer::Kind::picture, 0, std::move(*picture.value())};
        }
        case Request::Kind::crash:
        case Request::Kind::hang:
            break;
    }
    if (!test_requests) return Answer{Answer::Kind::refused, 0, "this helper takes no test requests"};
    if (request.kind == Request::Kind::crash) std::abort();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
    bool test_requests = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == protocol::kTestRequests) test_requests = true;
    }
    auto channel = platform::ParentChannel::take();
    if (!channel) {
        std::cerr << protocol::kHelperName << ": the application starts this program itself\n";
        return 2;
    }
    // Loaded before the first request, so that its time limit is the request's own.
    media::gstreamer::ready();
    if (!channel->send(protocol::frame(Answer{Answer::Kind::ready, 0, {}}))) return 1;
    for (;;) {
        char head[4];
        if (!channel->receive(head, sizeof head)) return 0;  // the application is done with us
        const std::uint32_t length = protocol::frame_length(head);
        if (length > protocol::kLargestFrame) return 1;
        std::string body(length, '\0');
        if (!channel->receive(body.data(), body.size())) return 0;
        auto request = protocol::read_request(body);
        // Out of step with the application: ending is the only safe answer.
        if (!request) return 1;
        if (!channel->send(protocol::frame(answer(*request, test_requests)))) return 0;
    }
}
