#pragma once

// A pull reader for JSON5 text. Callers walk the document in the shape they expect and
// read values straight into their own records, so no intermediate tree is built and a
// key given twice stays visible to them. Skipping is iterative: nesting depth is limited
// only by memory, never by the call stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo::json5 {

enum class Kind { null, boolean, number, string, array, object };

// A number as written. Integer literals keep their exact value when it fits 64 bits,
// since a double would round anything beyond 2^53.
struct Number {
    double value = 0.0;
    std::optional<std::int64_t> exact_integer;
    // A finite literal too large for any double (1e400); `value` is then ±infinity.
    bool beyond_double = false;
};

struct Error {
    std::string message;
    // Both 1-based and counted in characters; 0 when the error has no place in the text.
    std::size_t line = 0;
    std::size_t column = 0;

    // The message, followed by " at line L column C" when it has a place.
    std::string text() const;
};

class Reader {
public:
    // The text must stay alive while the reader is used. Text that is not valid UTF-8 is
    // an error from the start.
    explicit Reader(std::string_view text);

    // Every operation returns false once an error is set; `error()` then tells the first.

    // The kind of the next value, without consuming it.
    bool peek(Kind& kind);

    bool begin_object();
    // True when another member follows; its key is then in `key` (valid until the next
    // call on this reader) and the reader stands before the member's value. False at the
    // object's end or on an error (`failed()` tells which).
    bool next_member(std::string_view& key);

    bool begin_array();
    // True when another element follows; false at the end or on an error.
    bool next_element();

    bool read_null();
    bool read_bool(bool& value);
    bool read_number(Number& value);
    bool read_string(std::string& value);
    bool skip_value();
    // Only white space and comments may follow the document.
    bool finish();

    bool failed() const { return failed_; }
    const Error& error() const { return error_; }

    // Where the next value starts (after white space and comments), for errors that a
    // caller finds only after reading the value.
    std::size_t value_offset();
    bool fail_at(std::size_t offset, std::string message);
    // An error that belongs to the document's meaning rather than to a place in it.
    bool fail_without_position(std::string message);

private:
    bool skip_space();
    bool begin_container(char open);
    // Past the `,` before the next entry of the container that `close` ends; false at the
    // container's end (after a trailing comma too), with the bracket passed, or on an error.
    bool next_entry(char close);
    // Decodes into `buffer`; with `view`, an unescaped string is only pointed at.
    bool parse_string(std::string& buffer, std::string_view* view);
    bool parse_identifier(std::string_view& key);
    bool parse_number(Number& value);
    bool expect_literal(std::string_view literal);
    bool unexpected_here();
    bool fail_here(std::string message) { return fail_at(pos_, std::move(message)); }
    std::size_t size() const { return text_.size(); }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Set by `begin_object`/`begin_array`: the next member or element is the first one, so
    // no comma may precede it.
    bool expect_first_ = false;
    bool failed_ = false;
    Error error_;
    std::string key_buffer_;
    std::string scratch_;
    std::vector<char> open_containers_;
};

// Reads a whole document only to check it.
std::optional<Error> check_document(std::string_view text);

}  // namespace brivo::json5
