/*
 * Table-driven tests for both playlist readers, comparing each result, rendered as compact JSON,
 * with an expected string. read_file_text passes text through read_playlist_text and assign_ids;
 * read_argument parses plain JSON and passes it to playlist_from_json. Failures come back as
 * "error: " plus the reader's text, so the messages, with their positions where given, are checked
 * word for word. item_file and item_answer build a one-item input and its expected answer, so the
 * number tests vary only one member.
 */
#include "playlist/reading.hpp"

#include <gtest/gtest.h>

#include "playlist/load_save.hpp"
#include "playlist/testing/playlist_json.hpp"

namespace brivo::playlist {
namespace {

struct Case {
    const char* input;
    // The playlist as the command interface answers it, or "error: " and the failure text.
    const char* expected;
};

// Cases show that an item read from a file without an id comes back with its file as its id.
std::string read_file_text(std::string_view text) {
    auto raw = read_playlist_text(text);
    if (!raw) return "error: " + raw.error();
    return to_json(assign_ids(std::move(raw.value()))).dump();
}

// Every input passed here is plain JSON, since it is parsed before reaching the reader.
std::string read_argument(std::string_view json_text) {
    auto file = playlist_from_json(Json::parse(json_text));
    if (!file) return "error: " + file.error();
    return to_json(file.value()).dump();
}

// One item with the given members added to a fixed type and file.
std::string item_file(const std::string& members) {
    return "{playlist: [{type: 'video', file: 'v.mp4', " + members + "}]}";
}
// members must begin with a comma, for example ,"volume":50; time_triggers defaults to an empty
// list because the answer always lists both trigger arrays.
std::string item_answer(const std::string& members, const std::string& time_triggers = "[]") {
    return R"({"play_start":"","media_path":".","playlist":[{"type":"video","id":"v.mp4","file":"v.mp4")" + members +
           R"(,"serial_triggers":[],"time_triggers":)" + time_triggers + "}]}";
}

// Nested unknown values are skipped, keys are matched by case so Play_Start is ignored, and a null
// authored_with is left out of the answer.
TEST(PlaylistReading, FillsDefaultsAndSkipsUnknownKeys) {
    const Case cases[] = {
        {"{}", R"({"play_start":"","media_path":".","playlist":[]})"},
        {"// hand-edited\n{play_start: 'a', 'media_path': \"m\", authored_with: 'me', playlist: [],}",
         R"({"play_start":"a","media_path":"m","authored_with":"me","playlist":[]})"},
        {"{authored_with: null, extra: {deep: [1, {x: null}, 'y']}, Play_Start: 'other'}",
         R"({"play_start":"","media_path":".","playlist":[]})"},
        {R"({"playlist": [{"type": "audio", "file": "a.mp3", "unknown": [[]], "id": null,
             "serial_triggers": [{"receive": 1, "jump_to": "x", "note": 'n'}],
             "time_triggers": null}]})",
         R"({"play_start":"","media_path":".","playlist":[{"type":"audio","id":"a.mp3","file":"a.mp3",)"
         R"("serial_triggers":[{"receive":1,"jump_to":"x"}],"time_triggers":[]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_file_text(c.input), c.expected);
    }
}

// Each case goes through Json5Source::integer; for example 0xFFFFFFFFFFFFFFFFFF is past 64 bits
// but within double range, so it clamps to the maximum.
TEST(PlaylistReading, ConvertsAnyNumberToAnInteger) {
    struct NumberCase {
        const char* written;
        const char* read;
    };
    const NumberCase cases[] = {
        {"50.9", "50"},
        {"-50.9", "-50"},
        {"1e3", "1000"},
        {"0x41", "65"},
        {"-0x41", "-65"},
        {"+7", "7"},
        {".9", "0"},
        {"NaN", "0"},
        {"Infinity", "9223372036854775807"},
        {"-Infinity", "-9223372036854775808"},
        {"1e300", "9223372036854775807"},
        {"1e-400", "0"},
        {"-3", "-3"},
        {"300", "300"},
        {"9007199254740993", "9007199254740993"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-99999999999999999999", "-9223372036854775808"},
        {"0xFFFFFFFFFFFFFFFFFF", "9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(read_file_text(item_file(std::string("volume: ") + c.written)),
                  item_answer(std::string(R"(,"volume":)") + c.read));
    }
    // A null volume counts as absent and is left out of the answer.
    EXPECT_EQ(read_file_text(item_file("volume: null, timeout: 5")), item_answer(R"(,"timeout":5)"));
    // Trigger fields are converted the same way: 1.5e3 gives 1500 and 0x07 gives 7.
    EXPECT_EQ(read_file_text(item_file("time_triggers: [{elapsed_ms: 1.5e3, send: 0x07}]")),
              item_answer("", R"([{"elapsed_ms":1500,"send":7}])"));
}

// Syntax and type errors carry a line and column, while duplicate and missing fields, reported
// through fail, carry none.
TEST(PlaylistReading, NamesWhatIsWrong) {
    const Case cases[] = {
        {"", "error: unexpected end of input at line 1 column 1"},
        {"{} {}", "error: unexpected character `{` after the document at line 1 column 4"},
        {"\x89PNG\r\n\x1a\n", "error: invalid UTF-8 at line 1 column 1"},
        {"{play_start: 'caf\xC3'}", "error: invalid UTF-8 at line 1 column 18"},
        {"[]", "error: invalid type: sequence, expected struct PlaylistFile at line 1 column 1"},
        {"null", "error: invalid type: null, expected struct PlaylistFile at line 1 column 1"},
        {"'text'", "error: invalid type: string \"text\", expected struct PlaylistFile at line 1 column 1"},
        {"{play_start: 5}", "error: invalid type: integer `5`, expected a string at line 1 column 14"},
        {"{play_start: null}", "error: invalid type: null, expected a string at line 1 column 14"},
        {"{media_path: 1.5}", "error: invalid type: floating point `1.5`, expected a string at line 1 column 14"},
        {"{playlist: {}}", "error: invalid type: map, expected a sequence at line 1 column 12"},
        {"{playlist: null}", "error: invalid type: null, expected a sequence at line 1 column 12"},
        {"{playlist: [1]}", "error: invalid type: integer `1`, expected struct Item at line 1 column 13"},
        {"{play_start: 'a', play_start: 'b'}", "error: duplicate field `play_start`"},
        {"{playlist: [{Type: 'video', file: 'f'}]}", "error: missing field `type`"},
        {"{playlist: [{id: 'x'}]}", "error: missing field `type`"},
        {"{playlist: [{type: 'video'}]}", "error: missing field `file`"},
        {"{playlist: [{type: 'v', file: 'f', volume: 1, volume: 2}]}", "error: duplicate field `volume`"},
        {"{playlist: [{type: 'v', file: 'f', volume: '5'}]}",
         "error: invalid type: string \"5\", expected i64 at line 1 column 44"},
        {"{playlist: [{type: 'v', file: 'f', volume: true}]}",
         "error: invalid type: boolean `true`, expected i64 at line 1 column 44"},
        {"{playlist: [{type: 'v', file: 'f',\n volume: 1e400}]}", "error: number out of range at line 2 column 10"},
        {"{playlist: [{type: 'v', file: 'f', serial_triggers: [{receive: 1}]}]}", "error: missing field `jump_to`"},
        {"{playlist: [{type: 'v', file: 'f', time_triggers: [{send: 1, send: 2}]}]}", "error: duplicate field `send`"},
        {"{playlist: [{type: 'v', file: 'f', serial_triggers: [{jump_to: 'a'}]}]}", "error: missing field `receive`"},
        {"{playlist: [{type: 'v', file: 'f', serial_triggers: {}}]}",
         "error: invalid type: map, expected a sequence at line 1 column 53"},
        {"{playlist: [{type: 'v', file: 'f'}], x: [1 2]}", "error: expected `,` or `]` at line 1 column 44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_file_text(c.input), c.expected);
    }
}

// The same volume values that the file reader would convert are rejected here unless they are
// plain integers within the signed 64-bit range.
TEST(PlaylistReading, CommandArgumentTakesOnlyPlainIntegers) {
    const std::string item = R"({"playlist": [{"type": "video", "id": "i", "file": "f", )";
    const std::string answer =
        R"({"play_start":"","media_path":".","playlist":[{"type":"video","id":"i","file":"f",)";
    const std::string tail = R"("serial_triggers":[],"time_triggers":[]}]})";
    struct ArgumentCase {
        const char* volume;
        std::string expected;
    };
    const ArgumentCase argument_cases[] = {
        {"80", answer + R"("volume":80,)" + tail},
        {"-9223372036854775808", answer + R"("volume":-9223372036854775808,)" + tail},
        {"9223372036854775807", answer + R"("volume":9223372036854775807,)" + tail},
        {"null", answer + tail},
        {"5.5", "error: invalid type: floating point `5.5`, expected i64"},
        {"5.0", "error: invalid type: floating point `5.0`, expected i64"},
        {"1e2", "error: invalid type: floating point `100.0`, expected i64"},
        {"9223372036854775808", "error: invalid value: integer `9223372036854775808`, expected i64"},
        {"-9223372036854775809", "error: invalid type: floating point `-9.223372036854776e+18`, expected i64"},
        {"\"5\"", "error: invalid type: string \"5\", expected i64"},
    };
    for (const auto& c : argument_cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(read_argument(item + R"("volume": )" + c.volume + "}]}"), c.expected);
    }

    // Unlike the file reader, a missing or null id is an error here; unknown keys are still
    // ignored and null trigger lists still read as empty.
    const Case record_cases[] = {
        {R"({"playlist": [{"type": "video", "file": "f"}]})", "error: missing field `id`"},
        {R"({"playlist": [{"type": "video", "id": null, "file": "f"}]})",
         "error: invalid type: null, expected a string"},
        {R"({"play_start": "a", "extra": {"x": 1}, "playlist": [{"type": "t", "id": "i", "file": "f", "more": 1,
             "serial_triggers": [{"receive": 65, "jump_to": "i", "why": 0}], "time_triggers": null}]})",
         R"({"play_start":"a","media_path":".","playlist":[{"type":"t","id":"i","file":"f",)"
         R"("serial_triggers":[{"receive":65,"jump_to":"i"}],"time_triggers":[]}]})"},
        {R"({"playlist": [{"type": "t", "id": "i", "file": "f", "time_triggers": [{"elapsed_ms": 1}]}]})",
         "error: missing field `send`"},
        {R"(["not", "a", "playlist"])", "error: invalid type: sequence, expected struct PlaylistFile"},
    };
    for (const auto& c : record_cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_argument(c.input), c.expected);
    }
}

}  // namespace
}  // namespace brivo::playlist
