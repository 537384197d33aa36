#include "host/core/media_service.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "common/path_text.hpp"
#include "host/core/content_type.hpp"
#include "host/core/header_text.hpp"

namespace brivo::host {

namespace {

constexpr std::uint64_t kNoNumber = std::numeric_limits<std::uint64_t>::max();

// Digits only; saturates instead of overflowing, so a huge start is simply past the end.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned digit = static_cast<unsigned>(c - '0');
        value = value > (kNoNumber - digit) / 10 ? kNoNumber : value * 10 + digit;
    }
    return value;
}

struct ByteRange {
    std::uint64_t first;
    std::uint64_t last;  // inclusive
};

enum class RangeOutcome { whole, partial, unsatisfiable };

// One "bytes=" range. Syntax that is not understood, and lists of several ranges, are
// answered with the whole file, as the standard allows a server to.
RangeOutcome resolve_range(std::optional<std::string_view> header, std::uint64_t size, ByteRange& range) {
    if (!header) return RangeOutcome::whole;
    std::string_view spec = trim(*header);
    auto equals = spec.find('=');
    if (equals == std::string_view::npos || !iequals(trim(spec.substr(0, equals)), "bytes")) return RangeOutcome::whole;
    spec = trim(spec.substr(equals + 1));
    if (spec.find(',') != std::string_view::npos) return RangeOutcome::whole;
    auto dash = spec.find('-');
    if (dash == std::string_view::npos) return RangeOutcome::whole;
    std::string_view first_text = trim(spec.substr(0, dash));
    std::string_view last_text = trim(spec.substr(dash + 1));
    if (first_text.empty()) {
        auto suffix = parse_number(last_text);
        if (!suffix) return RangeOutcome::whole;
        if (*suffix == 0 || size == 0) return RangeOutcome::unsatisfiable;
        range = {size - std::min(*suffix, size), size - 1};
        return RangeOutcome::partial;
    }
    auto first = parse_number(first_text);
    if (!first) return RangeOutcome::whole;
    std::uint64_t last = kNoNumber;
    if (!last_text.empty()) {
        auto parsed = parse_number(last_text);
        if (!parsed || *parsed < *first) return RangeOutcome::whole;
        last = *parsed;
    }
    if (*first >= size) return RangeOutcome::unsatisfiable;
    range = {*first, std::min(last, size - 1)};
    return RangeOutcome::partial;
}

MediaResponse refusal(int status, std::string text) {
    MediaResponse response;
    response.status = status;
    response.body = std::move(text);
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                        {"Content-Length", std::to_string(response.body.size())},
                        {"X-Content-Type-Options", "nosniff"}};
    return response;
}

}  // namespace

std::string_view MediaResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return value;
    }
    return {};
}

std::string MediaResponse::read_all() const {
    if (!file) return body;
    std::string bytes(length, '\0');
    std::uint64_t done = 0;
    while (done < length) {
        std::size_t got = file->read_at(offset + done, bytes.data() + done, length - done);
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

std::string media_content_type(std::string_view path) {
    std::string_view type = content_type(path);
    return std::string(is_media_type(type) ? type : "application/octet-stream");
}

std::string http_date(std::int64_t seconds) {
    // Days since 1970 to a civil date (proleptic Gregorian), without the C library's time
    // zone or locale.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t in_day = seconds - days * 86400;
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d:%02d GMT", kDays[weekday], day, kMonths[month - 1],
                  static_cast<long long>(year), static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                  static_cast<int>(in_day % 60));
    return text;
}

MediaResponse serve_media(const play_root::MediaGrants& grants, const MediaRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        MediaResponse response = refusal(405, "Method not allowed");
        response.headers.emplace_back("Allow", "GET, HEAD");
        return response;
    }
    auto decoded = percent_decode(request.encoded_path);
    if (!decoded) return refusal(400, "Malformed media URL");
    // A NUL would cut the path short where the system reads it.
    if (has_nul(*decoded)) return refusal(400, "Malformed media URL");
    // The check and the open use the same normalised text, so ".." cannot climb out
    // after the check; links below a granted folder are followed on purpose.
    auto path = grants.allowed(*decoded);
    if (!path) return refusal(403, "Forbidden");

    // Opened without blocking, so that a FIFO in a granted folder cannot hold the request.
    auto opened = platform::ReadOnlyFile::open(*path);
    if (!opened) return refusal(opened.error() == platform::ReadOnlyFile::Refusal::forbidden ? 403 : 404, "Not found");
    const std::uint64_t size = opened->size();
    const std::int64_t modified_ns = opened->modified_ns();
    auto file = std::make_shared<const platform::ReadOnlyFile>(std::move(opened.value()));
    // Size and modification time: a video replaced on disk gets another tag, so a player
    // resuming with If-Range never splices two versions.
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(modified_ns));
    const std::string etag = tag;
    constexpr std::int64_t kSecond = 1'000'000'000;
    const std::int64_t modified_seconds = modified_ns >= 0 ? modified_ns / kSecond : (modified_ns + 1) / kSecond - 1;
    const std::int64_t now_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string date = http_date(now_seconds);
    const std::string last_modified = http_date(modified_seconds);

    ByteRange range{0, 0};
    // The tag names this version exactly (a weak tag never matches). A date names a version
    // only when it is at least a second older than now: two writes within its second share it,
    // and a range of the second one would be spliced onto the first.
    const bool range_applies = !request.if_range || trim(*request.if_range) == etag ||
                               (trim(*request.if_range) == last_modified && modified_seconds < now_seconds);
    RangeOutcome outcome = range_applies ? resolve_range(request.range, size, range) : RangeOutcome::whole;
    if (outcome == RangeOutcome::unsatisfiable) {
        MediaResponse response = refusal(416, "Range not satisfiable");
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.headers.emplace_back("Accept-Ranges", "bytes");
        return response;
    }

    MediaResponse response;
    response.headers.emplace_back("Content-Type", media_content_type(*path));
    response.headers.emplace_back("Accept-Ranges", "bytes");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Date", date);
    response.headers.emplace_back("Last-Modified", last_modified);
    response.headers.emplace_back("ETag", etag);
    if (outcome == RangeOutcome::partial) {
        response.status = 206;
        response.offset = range.first;
        response.length = range.last - range.first + 1;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                           std::to_string(range.last) + "/" + std::to_string(size));
    } else {
        response.status = 200;
        response.length = size;
    }
    response.headers.emplace_back("Content-Length", std::to_string(response.length));
    if (request.method == "GET") response.file = std::move(file);
    return response;
}

}  // namespace brivo::host
