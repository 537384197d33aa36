/*
 * Tests the JSON5 reader by pulling each document through it into one compact canonical text and
 * comparing that text with the expected one, or with "error: " followed by the reader's message
 * and place. `canonical` walks the reader: it peeks at the kind of the next value and calls the
 * matching read method, and for arrays and objects it recurses through
 * `begin_array`/`next_element` and `begin_object`/`next_member`. `read` calls `finish` only after
 * a whole value has been read, so text left after the document is refused. Further tests run
 * `check_document` on deeply nested input, use `skip_value` over members whose keys carry escapes,
 * and check that the reader keeps its first error.
 */
#include "json5/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/json.hpp"

namespace brivo::json5 {
namespace {

// Writes what the reader saw in one canonical compact form: duplicate keys stay, numbers
// show whether they kept an exact integer ("7" against "7.0").
bool canonical(Reader& reader, std::string& out) {
    // `peek` reports the kind without consuming the value; when it answers false, the error stays
    // in the reader, and `read` later reports it with its place.
    Kind kind;
    if (!reader.peek(kind)) return false;
    switch (kind) {
        case Kind::null:
            out += "null";
            return reader.read_null();
        case Kind::boolean: {
            bool value;
            if (!reader.read_bool(value)) return false;
            out += value ? "true" : "false";
            return true;
        }
        case Kind::number: {
            Number number;
            if (!reader.read_number(number)) return false;
            // A set `exact_integer` keeps every digit. "9223372036854775807" prints unchanged, but
            // "9223372036854775808" has no exact integer, so it falls through to the `%.17g`
            // branch and prints "9.2233720368547758e+18".
            if (number.exact_integer) {
                out += std::to_string(*number.exact_integer);
            } else if (std::isnan(number.value)) {
                out += "NaN";
            } else if (std::isinf(number.value)) {
                out += number.value < 0 ? "-Infinity" : "Infinity";
                // `beyond_double` marks an infinity that came from a finite literal too large for
                // a double. So "1e400" prints "Infinity!", while the literal "Infinity" prints
                // without the mark.
                if (number.beyond_double) out += "!";
            } else {
                char buffer[40];
                // Seventeen significant digits are enough to tell any two doubles apart, so the
                // text shows the stored value exactly: "-50.9" prints as "-50.899999999999999".
                std::snprintf(buffer, sizeof buffer, "%.17g", number.value);
                out += buffer;
                // The search starts at the text just appended, so dots and exponents in earlier
                // output do not count. Without either, ".0" is added: "1e3" formats as "1000" and
                // becomes "1000.0", which keeps it apart from the exact integer "1000". "1e-400"
                // likewise ends as "0.0".
                if (out.find_first_of(".e", out.size() - std::strlen(buffer)) == std::string::npos) out += ".0";
            }
            return true;
        }
        case Kind::string: {
            std::string value;
            if (!reader.read_string(value)) return false;
            out += Json(value).dump();
            return true;
        }
        case Kind::array: {
            reader.begin_array();
            out += '[';
            bool first = true;
            // `next_element` answers false both at the closing bracket and on an error, so the
            // `failed()` check after the loop tells the two apart.
            while (reader.next_element()) {
                if (!first) out += ',';
                first = false;
                // A nested failure ends the walk at once; the half-built output is dropped,
                // because `read` answers the error text instead.
                if (!canonical(reader, out)) return false;
            }
            out += ']';
            return !reader.failed();
        }
        case Kind::object: {
            reader.begin_object();
            out += '{';
            bool first = true;
            std::string_view key;
            while (reader.next_member(key)) {
                if (!first) out += ',';
                first = false;
                // The key is copied into a std::string before the value is read. Keys are written
                // in the order read, so duplicates show as they came.
                out += Json(std::string(key)).dump() + ':';
                if (!canonical(reader, out)) return false;
            }
            out += '}';
            return !reader.failed();
        }
    }
    // Reached only for a `Kind` value that none of the cases above handles.
    return false;
}

// The canonical form, or "error: " and the error text.
std::string read(std::string_view text) {
    Reader reader(text);
    std::string out;
    // Short-circuit order matters: `finish` runs only after a complete value, and it refuses
    // trailing text, e.g. "{} x" gives "unexpected character `x` after the document". If
    // `canonical` fails, its error is the one reported.
    if (canonical(reader, out) && reader.finish()) return out;
    // The error text carries the message followed by " at line L column C", as the expected
    // strings below show.
    return "error: " + reader.error().text();
}

// One input document and either its canonical form or the whole expected error string.
struct Case {
    const char* input;
    const char* expected;
};

// Covers comments, trailing commas, unquoted and escaped keys, single-quoted strings, every string
// escape, line continuations, and JSON5's extra white space, including a leading byte-order mark.
TEST(Json5Reader, ReadsEveryForm) {
    const Case cases[] = {
        {"{}", "{}"},
        {"[]", "[]"},
        {"null", "null"},
        {" true ", "true"},
        {"false", "false"},
        {R"({"a": 1, "b": [true, null, "x"]})", R"({"a":1,"b":[true,null,"x"]})"},
        // comments and trailing commas
        {"// lead\n{a: 1, /* inner */ b: 2,} // tail", R"({"a":1,"b":2})"},
        {"[1, 2,]", "[1,2]"},
        {"[[], {}, [{},], 1]", "[[],{},[{}],1]"},
        {"/* a ** b */ [ /**/ ]", "[]"},
        {"[1 // to the end of the line\u2028, 2]", "[1,2]"},
        // unquoted keys: identifier names, reserved words, Unicode and escapes
        {"{$_a1: 1, null: 2, true: 3, if: 4}", R"({"$_a1":1,"null":2,"true":3,"if":4})"},
        {"{ümlåût: 1}", R"({"ümlåût":1})"},
        {R"({sig\u03A3ma: 1})", R"({"sigΣma":1})"},
        {R"({\u0061b: 1})", R"({"ab":1})"},
        {R"({a\uD835\uDC00: 1})", R"({"a𝐀":1})"},
        {"{a\u200Db: 1}", R"({"a‍b":1})"},
        {"{'single': 'quoted'}", R"({"single":"quoted"})"},
        // duplicate keys are handed on, in order
        {"{a: 1, a: 2}", R"({"a":1,"a":2})"},
        // strings and every escape
        {R"('it\'s "here"')", R"("it's \"here\"")"},
        {R"("it's \"here\"")", R"("it's \"here\"")"},
        {R"('\b\f\n\r\t\v\0\\\/')", R"("\b\f\n\r\t\u000b\u0000\\/")"},
        {R"('\x41\xe9')", R"("Aé")"},
        {R"('\u00e9\u20AC')", R"("é€")"},
        {R"('\uD83D\uDE00')", R"("😀")"},
        {R"('\a\c\ä')", R"("acä")"},
        {"'line 1 \\\nline 2'", R"("line 1 line 2")"},
        {"'line 1 \\\r\nline 2'", R"("line 1 line 2")"},
        {"'line 1 \\\rline 2'", R"("line 1 line 2")"},
        {"'a\\\u2028b'", R"("ab")"},
        {"'raw\u2028and\u2029'", "\"raw\u2028and\u2029\""},
        {"'tab\there'", R"("tab\there")"},
        // JSON5's extra white space
        {"\xEF\xBB\xBF{}", "{}"},
        {"\v\f\u00A0\u2028\u2029\u3000[\u2003]", "[]"},
        {"\r\n[\r1\r\n]", "[1]"},
    };
    // SCOPED_TRACE attaches the input to any failing expectation, so one bad case among many can
    // be named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(c.input), c.expected);
    }
}

TEST(Json5Reader, ReadsNumbersKeepingExactIntegers) {
    // Integers that fit in 64 bits stay exact: "-0" gives "0", and "-0x8000000000000000" is still
    // exact. Anything one past either end, such as "9223372036854775808", becomes a double.
    const Case cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"+7", "7"},
        {"-7", "-7"},
        {"9007199254740993", "9007199254740993"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9.2233720368547758e+18"},
        {"-9223372036854775809", "-9.2233720368547758e+18"},
        {"123456789012345678901234567890", "1.2345678901234568e+29"},
        {"0x41", "65"},
        {"0XfF", "255"},
        {"-0x10", "-16"},
        {"+0x0", "0"},
        {"0x7FFFFFFFFFFFFFFF", "9223372036854775807"},
        {"0x8000000000000000", "9.2233720368547758e+18"},
        {"-0x8000000000000000", "-9223372036854775808"},
        {"0x10000000000000000", "1.8446744073709552e+19"},
        {"1.5", "1.5"},
        {"-50.9", "-50.899999999999999"},
        {".5", "0.5"},
        {"5.", "5.0"},
        {"+.5", "0.5"},
        {"-5.", "-5.0"},
        {"1e3", "1000.0"},
        {"1E+3", "1000.0"},
        {"2.5e-1", "0.25"},
        {"5.e1", "50.0"},
        {"0e0", "0.0"},
        {"1e400", "Infinity!"},
        {"-1e400", "-Infinity!"},
        {"0.0000000001e310", "1.0000000000000001e+300"},
        {"1e-400", "0.0"},
        {"Infinity", "Infinity"},
        {"+Infinity", "Infinity"},
        {"-Infinity", "-Infinity"},
        {"NaN", "NaN"},
        {"-NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(c.input), c.expected);
    }
}

TEST(Json5Reader, RefusesWithLineAndColumn) {
    const Case cases[] = {
        {"", "error: unexpected end of input at line 1 column 1"},
        {"  // only a comment", "error: unexpected end of input at line 1 column 20"},
        {"{", "error: unexpected end of input at line 1 column 2"},
        {"{a: 1", "error: unexpected end of input at line 1 column 6"},
        {"{a 1}", "error: expected `:` at line 1 column 4"},
        {"{a: 1 b: 2}", "error: expected `,` or `}` at line 1 column 7"},
        {"[1 2]", "error: expected `,` or `]` at line 1 column 4"},
        {"[,]", "error: unexpected character `,` at line 1 column 2"},
        {"[1,,]", "error: unexpected character `,` at line 1 column 4"},
        {"{,}", "error: unexpected character `,` at line 1 column 2"},
        {"{1a: 1}", "error: unexpected character `1` at line 1 column 2"},
        {"{a-b: 1}", "error: expected `:` at line 1 column 3"},
        {R"({a\x41: 1})", "error: invalid escape in key at line 1 column 3"},
        {R"({\u0031: 1})", "error: invalid character in key at line 1 column 2"},
        {"{} x", "error: unexpected character `x` after the document at line 1 column 4"},
        {"[1]\n\n  ]", "error: unexpected character `]` after the document at line 3 column 3"},
        {"\r\n\r\n  x", "error: unexpected character `x` at line 3 column 3"},
        {"[\u2028\u2028 x]", "error: unexpected character `x` at line 3 column 2"},
        {"[é, x]", "error: unexpected character `é` at line 1 column 2"},
        {"tru", "error: unexpected end of input at line 1 column 4"},
        {"nul1", "error: unexpected character `1` at line 1 column 4"},
        {"undefined", "error: unexpected character `u` at line 1 column 1"},
        {"/* open", "error: unterminated block comment at line 1 column 1"},
        {"/ 1", "error: unexpected character `/` at line 1 column 1"},
        {"\"open", "error: unterminated string at line 1 column 6"},
        {"'a\nb'", "error: line break in string at line 1 column 3"},
        {"'a\rb'", "error: line break in string at line 1 column 3"},
        {R"('\01')", "error: invalid escape at line 1 column 2"},
        {R"('\1')", "error: invalid escape at line 1 column 2"},
        {R"('\xG0')", "error: invalid hexadecimal escape at line 1 column 2"},
        {R"('\u12')", "error: invalid unicode escape at line 1 column 2"},
        {R"('\uD800')", "error: lone surrogate in unicode escape at line 1 column 2"},
        {R"('\uDC00\uD800')", "error: lone surrogate in unicode escape at line 1 column 2"},
        {"'\x01\xff'", "error: invalid UTF-8 at line 1 column 3"},
        {"['\xC0\x80']", "error: invalid UTF-8 at line 1 column 3"},
        {"'\xED\xA0\x80'", "error: invalid UTF-8 at line 1 column 2"},
        {"'\xF4\x90\x80\x80'", "error: invalid UTF-8 at line 1 column 2"},
        {"'\xE2\x82'", "error: invalid UTF-8 at line 1 column 2"},
        {"'abcdefghijklmn\xE9xyz'", "error: invalid UTF-8 at line 1 column 16"},
        {"[\x01]", "error: unexpected character U+0001 at line 1 column 2"},
        // numbers
        {"01", "error: leading zeros are not allowed in a number at line 1 column 1"},
        {"-007", "error: leading zeros are not allowed in a number at line 1 column 1"},
        {".", "error: invalid number at line 1 column 1"},
        {"+", "error: unexpected end of input at line 1 column 2"},
        {"-x", "error: invalid number at line 1 column 1"},
        {"0x", "error: unexpected end of input at line 1 column 3"},
        {"0xg", "error: unexpected character `g` at line 1 column 3"},
        {"1e", "error: unexpected end of input at line 1 column 3"},
        {"1e+", "error: unexpected end of input at line 1 column 4"},
        {"1e1.5", "error: unexpected character `.` after the document at line 1 column 4"},
        {"0x1e+1", "error: unexpected character `+` after the document at line 1 column 5"},
        {"1.2.3", "error: unexpected character `.` after the document at line 1 column 4"},
        {"Infinit", "error: unexpected end of input at line 1 column 8"},
        {"nan", "error: unexpected character `a` at line 1 column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(c.input), c.expected);
    }
}

TEST(Json5Reader, ChecksDeeplyNestedDocumentsWithoutRecursion) {
    // One hundred thousand levels of nesting, both as bare arrays and as objects whose each member
    // holds the next level.
    constexpr std::size_t depth = 100'000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    // An empty optional from `check_document` means the document was accepted.
    EXPECT_FALSE(check_document(arrays).has_value());

    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{a:";
    objects += "1" + std::string(depth, '}');
    EXPECT_FALSE(check_document(objects).has_value());

    // Only the message is compared for the unclosed input; its position is not checked here.
    const auto unclosed = check_document(std::string(depth, '['));
    ASSERT_TRUE(unclosed.has_value());
    EXPECT_EQ(unclosed->message, "unexpected end of input");

    const auto mismatched = check_document(std::string(depth, '[') + "}");
    ASSERT_TRUE(mismatched.has_value());
    // The `}` follows 100,000 `[` characters, which puts it at column 100001.
    EXPECT_EQ(mismatched->text(), "unexpected character `}` at line 1 column 100001");
}

TEST(Json5Reader, KeysWithEscapesStayValidWhileTheirValueIsRead) {
    // The escapes decode the first key to "key", and the nested value holds an escaped string of
    // its own.
    Reader reader(R"({'k\u0065y': {"inner": 'v\u0061lue'}, plain: 1})");
    ASSERT_TRUE(reader.begin_object());
    std::string_view key;
    ASSERT_TRUE(reader.next_member(key));
    // The decoded key is compared before `skip_value` runs over a nested value that decodes its
    // own escaped string.
    EXPECT_EQ(key, "key");
    ASSERT_TRUE(reader.skip_value());
    ASSERT_TRUE(reader.next_member(key));
    // The view handed out for the first key is reused here for the next one.
    EXPECT_EQ(key, "plain");
    ASSERT_TRUE(reader.skip_value());
    // False here means the closing brace was reached, and `failed()` being false confirms that it
    // was not an error.
    EXPECT_FALSE(reader.next_member(key));
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(reader.finish());
}

TEST(Json5Reader, KeepsTheFirstErrorAndItsPlace) {
    Reader reader("[1,\n  x]");
    // `skip_value` stops at the `x` on the second line.
    EXPECT_FALSE(reader.skip_value());
    // A later failure still answers false, but it does not replace the first error or its place.
    EXPECT_FALSE(reader.fail_without_position("later"));
    EXPECT_EQ(reader.error().text(), "unexpected character `x` at line 2 column 3");
}

}  // namespace
}  // namespace brivo::json5
