/*
 * Checks the playlist writers against the JSON tree built by to_json: the file text must equal its
 * dump(2), and the answer text must equal its compact dump(). One test reads a sample file through
 * read_playlist_text and assign_ids and compares the result with the bytes on disk. Another feeds
 * control characters, quotes and non-ASCII bytes through to show which of them are escaped. A
 * third covers optional item fields, the lowest 64-bit value, and trigger lists both empty and
 * filled.
 */
#include "playlist/writing.hpp"

#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "playlist/load_save.hpp"
#include "playlist/reading.hpp"
#include "playlist/testing/playlist_json.hpp"

namespace brivo::playlist {
namespace {

TEST(PlaylistWriting, SampleFileReadsAndWritesBackByteForByte) {
    const std::string sample = platform::read_file(BRIVO_PLAYLIST_TESTDATA "/sample.brv").value();
    auto raw = read_playlist_text(sample);
    ASSERT_TRUE(raw) << raw.error();
    const PlaylistFile file = assign_ids(std::move(raw.value()));
    ASSERT_EQ(file.playlist.size(), 2u);
    // The first item's serial trigger pairs 65 with a file name, which shows that triggers survive
    // reading before any text is compared.
    EXPECT_EQ(file.playlist[0].serial_triggers, (std::vector<SerialTrigger>{{65, "logo.png"}}));
    EXPECT_EQ(playlist_file_text(file), sample);
    EXPECT_EQ(to_json(file).dump(2), sample);
    // The command interface carries the same members in the same order, compactly.
    auto from_argument = playlist_from_json(Json::parse(sample));
    ASSERT_TRUE(from_argument) << from_argument.error();
    EXPECT_EQ(from_argument.value(), file);
    // The expected texts put play_start before media_path, so Json keeps members in insertion
    // order, and a parsed sample dumps in the same order as to_json.
    EXPECT_EQ(to_json(file).dump(), Json::parse(sample).dump());
    EXPECT_EQ(playlist_answer_text(file), to_json(file).dump());
}

TEST(PlaylistWriting, EscapesOnlyWhatJsonRequires) {
    PlaylistFile file;
    file.play_start = "line\nbreak\ttab\x1f unit \"quoted\" back\\slash é/ \b\f\r\x01\x7f";
    file.media_path = "";
    EXPECT_EQ(playlist_file_text(file), to_json(file).dump(2));
    EXPECT_EQ(playlist_answer_text(file), to_json(file).dump());
    EXPECT_EQ(playlist_file_text(file),
              "{\n"
              "  \"play_start\": \"line\\nbreak\\ttab\\u001f unit \\\"quoted\\\" back\\\\slash é/ \\b\\f\\r\\u0001\x7f\",\n"
              "  \"media_path\": \"\",\n"
              "  \"playlist\": []\n"
              "}");
}

TEST(PlaylistWriting, WritesOptionalFieldsOnlyWhenPresentAndTriggersAlways) {
    PlaylistFile file;
    file.authored_with = "";
    Item item{.type = "image", .id = "i", .file = "f"};
    // The lowest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
    // a signed 64-bit literal before negation. The expected text shows it printed in full.
    item.on_end_send = -9223372036854775807 - 1;
    // An empty reversed_file is still present and so still written, while this item's unset
    // volume, timeout, next and on_start_send are left out.
    item.reversed_file = "";
    file.playlist.push_back(item);
    EXPECT_EQ(to_json(file).dump(),
              R"({"play_start":"","media_path":".","authored_with":"","playlist":[{"type":"image","id":"i","file":"f",)"
              R"("reversed_file":"","on_end_send":-9223372036854775808,"serial_triggers":[],"time_triggers":[]}]})");

    // Every field present, nested lists filled and empty: the file text is still dump(2)'s.
    file.playlist.push_back(Item{.type = "", .id = "", .file = "", .volume = 0, .timeout = -1, .next = "",
                                 .reversed_file = "r", .on_start_send = 255, .on_end_send = 0,
                                 .serial_triggers = {{0, ""}, {1, "x"}}, .time_triggers = {{0, 0}}});
    EXPECT_EQ(playlist_file_text(file), to_json(file).dump(2));
    EXPECT_EQ(playlist_answer_text(file), to_json(file).dump());
}

}  // namespace
}  // namespace brivo::playlist
