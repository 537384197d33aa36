/*
 * Tests serve_media, http_date and media_content_type against real files in a fresh folder for
 * each test. The fixture builds play-roots, a link, a FIFO and a 1000-byte picture, and grants
 * nothing until a test does. Requests carry paths encoded the way the UI encodes them. Each answer
 * is checked by its status, by its headers read through MediaResponse::header, and by the bytes
 * read_all gathers from the shared file, so every range's numbers are checked against the picture
 * itself.
 */
#include "host/core/media_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/testing/test_folder.hpp"
#include "platform/platform.hpp"

namespace brivo::host {
namespace {

namespace fs = std::filesystem;

// encodeURIComponent, as the UI writes media URLs.
std::string encode(std::string_view text) {
    // Every byte other than a letter, a digit or -_.!~*'() becomes %XX, using the high and low
    // nibble in upper-case hex; '/' (0x2F) becomes %2F, so a whole absolute path travels as one
    // segment.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Two play-roots side by side, a sibling whose name extends the first one's, a secret
// next to them, and a media folder that is a link to a folder elsewhere.
class MediaServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = brivo::test_support::fresh_test_folder("brivo-media");
        picture.resize(1000);
        // The letters a to z repeat, so an offset that is wrong by anything but a multiple of 26
        // shows up in the bytes compared.
        for (std::size_t b = 0; b < picture.size(); ++b) picture[b] = static_cast<char>('a' + b % 26);
        write("lobby/images/a.png", picture);
        write("lobby/images/deep/er/b.png", "deep");
        write("lobby/images/empty.png", "");
        write("lobby2/images/x.png", "sibling");
        write("hall/images/h.png", "hall");
        write("secret.txt", "secret");
        write("elsewhere/v.mp4", "video");
        // lobby/videos links to elsewhere, outside the grant, to show that links below a grant are
        // followed; the FIFO next to it would make an open that blocks wait for ever.
        fs::create_directory_symlink(root / "elsewhere", root / "lobby/videos");
        ::mkfifo((root / "lobby/images/pipe.png").c_str(), 0600);
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    MediaResponse get(const std::string& encoded, std::optional<std::string_view> range = std::nullopt,
                      std::string_view method = "GET") {
        return serve_media(grants, MediaRequest{method, encoded, range, std::nullopt});
    }
    // An absolute path under root, encoded whole, as serve_media expects for encoded_path; get
    // sends no If-Range.
    std::string url(const std::string& relative) { return encode((root / relative).string()); }

    fs::path root;
    std::string picture;
    play_root::MediaGrants grants;
};

TEST_F(MediaServiceTest, ServesByteRangesWithStandardPartialAnswers) {
    ASSERT_TRUE(grants.grant((root / "lobby").string()));
    struct Case {
        std::optional<std::string_view> range;
        int status;
        const char* content_range;  // nullptr: none
        std::size_t first, length;
    };
    // For the 1000-byte picture: -10 gives 1000 - min(10, 1000) = 990 through 999; -5000 gives
    // min(5000, 1000), so it starts at 0; 990-5000 has its end clamped to 999; the 23-digit start
    // saturates in parse_number and, lying past the end, gives 416, as does the suffix -0.
    const Case cases[] = {
        {std::nullopt, 200, nullptr, 0, 1000},
        {"bytes=0-", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=10-19", 206, "bytes 10-19/1000", 10, 10},
        {"bytes=990-5000", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
        {" Bytes = 5 - 5 ", 206, "bytes 5-5/1000", 5, 1},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=99999999999999999999999-", 416, "bytes */1000", 0, 0},
        {"bytes=-0", 416, "bytes */1000", 0, 0},
        // Not understood, or several ranges: the whole file, as a server may answer.
        {"bytes=5-2", 200, nullptr, 0, 1000},
        {"bytes=0-1,5-6", 200, nullptr, 0, 1000},
        {"items=0-1", 200, nullptr, 0, 1000},
        {"bytes=abc", 200, nullptr, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.range.value_or("(no range)")));
        auto response = get(url("lobby/images/a.png"), c.range);
        EXPECT_EQ(response.status, c.status);
        // An empty expected text means no such header, because header() returns an empty view when
        // no header matches.
        EXPECT_EQ(response.header("Content-Range"), c.content_range ? c.content_range : "");
        EXPECT_EQ(response.header("Accept-Ranges"), "bytes");
        // A 416 carries its own text body, so type, length and bytes are not the picture's.
        if (c.status == 416) continue;
        EXPECT_EQ(response.header("Content-Type"), "image/png");
        EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(response.header("Content-Length"), std::to_string(c.length));
        EXPECT_EQ(response.read_all(), picture.substr(c.first, c.length));
    }
    // An empty file satisfies no range, since its first byte 0 is already not below size 0, yet
    // its whole, empty body is still a 200.
    EXPECT_EQ(get(url("lobby/images/empty.png"), "bytes=0-").status, 416);
    EXPECT_EQ(get(url("lobby/images/empty.png")).status, 200);

    // HEAD gets the status and length a GET would, but file stays unset, so nothing is read.
    auto head = get(url("lobby/images/a.png"), "bytes=0-9", "HEAD");
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.header("Content-Length"), "10");
    EXPECT_EQ(head.file, nullptr);
    EXPECT_EQ(get(url("lobby/images/a.png"), std::nullopt, "POST").status, 405);
}

// A player resuming a video with If-Range gets the rest only while the file is the same;
// once it was replaced on disk, the whole new file, never a splice of two versions.
TEST_F(MediaServiceTest, HonoursARangeOnlyWhileIfRangeStillNamesTheFile) {
    ASSERT_TRUE(grants.grant((root / "lobby").string()));
    const std::string path = (root / "lobby/images/a.png").string();
    // Dated a day back, the file's Last-Modified second is older than now, so the date alone can
    // match.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    auto first = get(url("lobby/images/a.png"));
    const std::string etag(first.header("ETag")), date(first.header("Last-Modified"));
    ASSERT_EQ(etag.front(), '"');
    ASSERT_EQ(date.substr(date.size() - 4), " GMT");
    auto ranged = [&](std::string_view if_range) {
        return serve_media(grants, MediaRequest{"GET", url("lobby/images/a.png"), "bytes=10-19", if_range}).status;
    };
    EXPECT_EQ(ranged(etag), 206);
    EXPECT_EQ(ranged(date), 206);
    // A weak tag or a foreign tag never equals the ETag text, so the Range is dropped and the
    // whole file comes back as a 200.
    EXPECT_EQ(ranged("W/" + etag), 200);
    EXPECT_EQ(ranged("\"other\""), 200);

    // At 1004 bytes and with a new time, the size-time tag changes, so the old tag stops matching.
    write("lobby/images/a.png", picture + "more");  // replaced: new size, new time
    auto second = get(url("lobby/images/a.png"));
    EXPECT_NE(second.header("ETag"), etag);
    EXPECT_EQ(ranged(etag), 200);

    // A date is no match until it is a second older than the answer's own Date: another write
    // within its second would carry the same date. (A time ahead of the clock stands for one.)
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(1));
    // With the file an hour ahead, its seconds are not below now: its own date fails to match
    // while its tag still does.
    auto fresh = get(url("lobby/images/a.png"));
    const std::string answered(fresh.header("Date")), fresh_date(fresh.header("Last-Modified"));
    ASSERT_EQ(answered.substr(answered.size() - 4), " GMT");
    EXPECT_NE(answered, fresh_date);
    EXPECT_EQ(ranged(fresh_date), 200);
    EXPECT_EQ(ranged(fresh.header("ETag")), 206);
}

TEST(HttpDate, WritesTheFixedFormatInUtc) {
    EXPECT_EQ(http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // Besides the epoch and the format's example, these check a leap day in a year divisible by
    // 400 and the last second of a year.
    EXPECT_EQ(http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(http_date(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
    EXPECT_EQ(http_date(4102444799), "Thu, 31 Dec 2099 23:59:59 GMT");
}

TEST_F(MediaServiceTest, ServesOnlyInsideGrantsAndKeepsEarlierGrants) {
    // Before any grant, even an existing file is refused; inside a grant, a missing one is 404,
    // not 403.
    EXPECT_EQ(get(url("lobby/images/a.png")).status, 403);

    ASSERT_TRUE(grants.grant((root / "lobby").string()));
    EXPECT_EQ(get(url("lobby/images/a.png")).status, 200);
    EXPECT_EQ(get(url("lobby/images/deep/er/b.png")).read_all(), "deep");
    EXPECT_EQ(get(url("hall/images/h.png")).status, 403);
    EXPECT_EQ(get(url("lobby/images/missing.png")).status, 404);

    // A second play-root opened later: both stay readable.
    ASSERT_TRUE(grants.grant((root / "hall").string() + "/"));
    // The hall grant was given with a trailing separator and still covers hall's files, and the
    // lobby grant holds beside it.
    EXPECT_EQ(get(url("hall/images/h.png")).read_all(), "hall");
    EXPECT_EQ(get(url("lobby/images/a.png")).status, 200);

    // A media folder linked elsewhere is served through the link.
    EXPECT_EQ(get(url("lobby/videos/v.mp4")).read_all(), "video");
    EXPECT_EQ(get(url("lobby/videos/v.mp4")).header("Content-Type"), "video/mp4");
}

// Where "\" is an ordinary character, a play-root may be named "pr\..\.." and a picture
// "a\b.png": the grant covers exactly that folder's files.
TEST_F(MediaServiceTest, TakesBackslashesAsPartOfNamesWhereTheSystemDoes) {
    if (platform::is_system_path_separator('\\')) GTEST_SKIP() << "here \\ separates, as on Windows";
    write("plays/pr\\..\\../images/a\\b.png", "inside");
    write("plays/beside.txt", "secret");
    ASSERT_TRUE(grants.grant((root / "plays/pr\\..\\..").string()));
    // The grant covers the folder literally named pr\..\.., not two levels up, so beside.txt and
    // secret.txt stay outside. The last path asks for one file name, images\a\b.png, inside the
    // grant; no such file exists, hence 404.
    const std::pair<std::string, int> cases[] = {
        {"plays/pr\\..\\../images/a\\b.png", 200},
        {"plays/beside.txt", 403},
        {"secret.txt", 403},
        {"plays/pr\\..\\../images\\a\\b.png", 404},
    };
    for (const auto& [relative, status] : cases) EXPECT_EQ(get(url(relative)).status, status) << relative;
    EXPECT_EQ(get(url("plays/pr\\..\\../images/a\\b.png")).read_all(), "inside");
}

TEST_F(MediaServiceTest, RefusesHostileUrls) {
    ASSERT_TRUE(grants.grant((root / "lobby").string()));
    const std::string lobby = encode((root / "lobby").string());
    const std::string r = encode(root.string());
    struct Case {
        std::string encoded;
        int status;
    };
    // Encoded or plain dots, lower-case escapes, a backslash, a sibling whose name begins with
    // lobby, a change of case, relative or drive paths and double encoding all get 403. NULs and
    // broken escapes get 400. The folder, a subfolder and the FIFO get 404, and the FIFO must not
    // block.
    const Case cases[] = {
        {lobby + "%2F..%2Fsecret.txt", 403},
        {lobby + "%2F%2E%2E%2Fsecret.txt", 403},
        {lobby + "%2f%2e%2e%2fsecret.txt", 403},
        {lobby + "%5C..%5Csecret.txt", 403},
        {lobby + "/../secret.txt", 403},
        {lobby + "%2Fimages%2F..%2F..%2F..%2F..%2F..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd", 403},
        {lobby + "%2F..%2Flobby2%2Fimages%2Fx.png", 403},
        {r + "%2Flobby2%2Fimages%2Fx.png", 403},
        {r + "%2FLobby%2Fimages%2Fa.png", 403},
        {"..%2F..%2Fetc%2Fpasswd", 403},
        {"images%2Fa.png", 403},
        {"%252F" + lobby.substr(3) + "%252Fimages%252Fa.png", 403},
        {"C%3A%5Cplays%5Clobby%5Cimages%5Ca.png", 403},
        {"%2F..%2F..%2F" + lobby.substr(3) + "%2Fimages%2Fa.png", 403},
        {"", 403},
        {lobby + "%2Fimages%2Fa.png%00.txt", 400},
        {lobby + "%00%2Fimages%2Fa.png", 400},
        {lobby + "%2Fimages%2Fa.png%", 400},
        {lobby + "%2Fimages%2Fa.png%2", 400},
        {lobby + "%2Fimages%2F%zz.png", 400},
        {lobby, 404},
        {lobby + "%2Fimages", 404},
        {lobby + "%2Fimages%2Fpipe.png", 404},
    };
    // No refusal attaches a file or repeats the secret file's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        auto response = get(c.encoded);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.file, nullptr);
        EXPECT_EQ(response.body.find("secret"), std::string::npos);
    }
}

TEST(MediaContentType, FollowsTheExtensionWhateverItsCase) {
    // The last extension decides, in any case; a dot in a folder name gives no type, and anything
    // not a media type is served as application/octet-stream.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.PNG", "image/png"},          {"/a/b.jpeg", "image/jpeg"},   {"/a/b.JPG", "image/jpeg"},
        {"/a/b.webp", "image/webp"},        {"/a/b.mp4", "video/mp4"},     {"/a/b.MOV", "video/quicktime"},
        {"/a/b.webm", "video/webm"},        {"/a.png/b", "application/octet-stream"},
        {"C:\\a.d\\b.gif", "image/gif"},    {"/a/b.tar.mkv", "video/x-matroska"},
        // Pages, scripts and style sheets in a play-root are served as bytes, never run.
        {"/a/b.html", "application/octet-stream"}, {"/a/b.JS", "application/octet-stream"},
        {"/a/b.css", "application/octet-stream"},  {"/a/b.json", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(media_content_type(path), type) << path;
}

}  // namespace
}  // namespace brivo::host
