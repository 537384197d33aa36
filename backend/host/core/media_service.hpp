#pragma once

// The media URL service, independent of how requests arrive: a host hands over the method,
// the encoded path segment and the Range header, and sends back what comes out. Files are
// opened before the answer is made, so what was checked is what gets served.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/header_text.hpp"  // percent_decode
#include "platform/files.hpp"
#include "play_root/media_grants.hpp"

namespace brivo::host {

struct MediaRequest {
    std::string_view method;        // "GET" or "HEAD"; anything else is refused
    std::string_view encoded_path;  // after the service's prefix, without the query
    std::optional<std::string_view> range;
    // A Range applies only while the file is still the one this validator names (an ETag
    // or a Last-Modified date); otherwise the whole file is answered.
    std::optional<std::string_view> if_range;
};

struct MediaResponse {
    int status = 500;
    // Content-Type, Content-Length, Accept-Ranges, X-Content-Type-Options, for files
    // Last-Modified and ETag, and for 206 and 416 Content-Range. A transport that counts
    // the length itself may drop its own.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // a short text for refusals; empty when `file` is set
    // The bytes to send for 200 and 206: `length` bytes from `offset` (none for HEAD).
    // The file is read by position, so several answers may share it.
    std::shared_ptr<const platform::ReadOnlyFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    std::string_view header(std::string_view name) const;
    // The whole body in memory: for tests and small files.
    std::string read_all() const;
};

std::string media_content_type(std::string_view path);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") for seconds since 1970.
std::string http_date(std::int64_t seconds);

MediaResponse serve_media(const play_root::MediaGrants& grants, const MediaRequest& request);

}  // namespace brivo::host
