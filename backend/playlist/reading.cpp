/*
 * Reads playlist records from two kinds of input, a JSON5 text reader and an already parsed Json
 * value, through one set of templated record readers. Json5Source drives json5::Reader forward,
 * checking each value's kind before reading it and describing any mismatch with its position.
 * JsonSource walks a parsed tree by pointing at each member or element before calling back. Fields
 * tracks which keys a record has seen, so a repeated key or a missing required field can be named.
 * read_playlist_file calls read_item, which calls the trigger readers, each nested through the
 * source's object and array calls.
 */
#include "playlist/reading.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "common/json_describe.hpp"
#include "json5/reader.hpp"

// The record readers are written once, over a "source" that is either the JSON5 reader of
// a file or an already parsed JSON value from the command interface. A source offers:
//   object(expected, on_member(key)), array(on_element()), at_null(bool&), read_null(),
//   string(out), integer(out), skip(), fail(message).
// Every operation returns false on failure, after which the source holds the error text.

namespace brivo::playlist {

namespace {

// Written as the JSON writer would, so that both sources describe a number alike.
std::string describe_number(double value) {
    if (std::isnan(value)) return "floating point `NaN`";
    if (std::isinf(value)) return value < 0 ? "floating point `-inf`" : "floating point `inf`";
    // For example 1.5 gives "floating point `1.5`", and 100.0 gives "floating point `100.0`", the
    // same text the parsed-JSON path produces.
    return "floating point `" + Json(value).dump() + "`";
}

class Json5Source {
public:
    explicit Json5Source(json5::Reader& reader) : reader_(reader) {}

    template <class OnMember>
    bool object(std::string_view expected, OnMember&& on_member) {
        // The kind is checked before begin_object, so a wrong value is named by what it is rather
        // than by a syntax error.
        if (!expect(json5::Kind::object, expected) || !reader_.begin_object()) return false;
        std::string_view key;
        while (reader_.next_member(key)) {
            // on_member must consume the member's value by reading or skipping it, or the reader
            // is not positioned at the next key.
            if (!on_member(key)) return false;
        }
        // next_member returns false both at the closing brace and on error, so failed() tells the
        // two apart.
        return !reader_.failed();
    }

    template <class OnElement>
    bool array(OnElement&& on_element) {
        if (!expect(json5::Kind::array, "a sequence") || !reader_.begin_array()) return false;
        while (reader_.next_element()) {
            if (!on_element()) return false;
        }
        return !reader_.failed();
    }

    bool at_null(bool& null) {
        json5::Kind kind;
        if (!reader_.peek(kind)) return false;
        null = kind == json5::Kind::null;
        return true;
    }
    bool read_null() { return reader_.read_null(); }

    bool string(std::string& out) { return expect(json5::Kind::string, "a string") && reader_.read_string(out); }

    bool integer(std::int64_t& out) {
        // The offset is taken before reading, so a range error points at the start of the value,
        // as in "volume: 1e400" reported at column 10.
        const std::size_t offset = reader_.value_offset();
        json5::Number number;
        if (!expect(json5::Kind::number, "i64") || !reader_.read_number(number)) return false;
        // A literal too large even for a double fails, while one that is merely past the 64-bit
        // range, such as 1e300, is clamped below.
        if (number.beyond_double) return reader_.fail_at(offset, "number out of range");
        // A literal that fits 64 bits is taken exactly, even where a double could not hold it, for
        // example 9007199254740993.
        if (number.exact_integer) {
            out = *number.exact_integer;
        } else if (std::isnan(number.value)) {
            out = 0;
        } else if (number.value >= 9223372036854775808.0) {
            out = std::numeric_limits<std::int64_t>::max();
        } else if (number.value <= -9223372036854775808.0) {
            out = std::numeric_limits<std::int64_t>::min();
        } else {
            // For example -50.9 gives -50 and .9 gives 0.
            out = static_cast<std::int64_t>(number.value);  // drops the fraction, towards zero
        }
        return true;
    }

    bool skip() { return reader_.skip_value(); }
    bool fail(std::string message) { return reader_.fail_without_position(std::move(message)); }

private:
    // Checks the kind of the next value; a mismatch is described by what is there.
    bool expect(json5::Kind wanted, std::string_view expected) {
        // Taken before peeking, so the reported column is where the wrong value starts.
        const std::size_t offset = reader_.value_offset();
        json5::Kind kind;
        if (!reader_.peek(kind)) return false;
        if (kind == wanted) return true;
        std::string found;
        // Booleans, numbers and strings are read only to describe them; their read results are not
        // checked, because a failure follows anyway.
        switch (kind) {
            case json5::Kind::null: found = "null"; break;
            case json5::Kind::boolean: {
                bool value = false;
                reader_.read_bool(value);
                found = value ? "boolean `true`" : "boolean `false`";
                break;
            }
            case json5::Kind::number: {
                json5::Number number;
                reader_.read_number(number);
                found = number.exact_integer ? "integer `" + std::to_string(*number.exact_integer) + "`"
                                             : describe_number(number.value);
                break;
            }
            case json5::Kind::string: {
                std::string value;
                reader_.read_string(value);
                found = "string " + dump_replacing_invalid_utf8(value);
                break;
            }
            case json5::Kind::array: found = "sequence"; break;
            case json5::Kind::object: found = "map"; break;
        }
        // For example an integer where a string is wanted gives "invalid type: integer `5`,
        // expected a string" at that value's position.
        return reader_.fail_at(offset, invalid_type_text_from(found, expected));
    }

    json5::Reader& reader_;
};

class JsonSource {
public:
    // value_ always points at the value the next operation reads; object and array move it to each
    // child before calling back.
    explicit JsonSource(const Json& value) : value_(&value) {}

    template <class OnMember>
    bool object(std::string_view expected, OnMember&& on_member) {
        if (!value_->is_object()) return mismatch(expected);
        for (const auto& [key, member] : value_->items()) {
            // value_ is not restored after the loop, which is harmless because callers only check
            // required fields once object returns.
            value_ = &member;
            if (!on_member(std::string_view(key))) return false;
        }
        return true;
    }

    template <class OnElement>
    bool array(OnElement&& on_element) {
        if (!value_->is_array()) return mismatch("a sequence");
        // The array is held by reference here because value_ is overwritten for each element
        // during the loop.
        const Json& array = *value_;
        for (const Json& element : array) {
            value_ = &element;
            if (!on_element()) return false;
        }
        return true;
    }

    bool at_null(bool& null) {
        null = value_->is_null();
        return true;
    }
    // Nothing needs consuming: the next member or element resets value_ itself.
    bool read_null() { return true; }

    bool string(std::string& out) {
        if (!value_->is_string()) return mismatch("a string");
        out = value_->get_ref<const std::string&>();
        return true;
    }

    bool integer(std::int64_t& out) {
        // Non-negative integers can be stored as unsigned, so this is checked first; values above
        // the int64 maximum fail as "invalid value", as 9223372036854775808 shows.
        if (value_->is_number_unsigned()) {
            const auto value = value_->get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return fail("invalid value: integer `" + std::to_string(value) + "`, expected i64");
            out = static_cast<std::int64_t>(value);
            return true;
        }
        // Floating values, even whole ones like 5.0 or 1e2, are type mismatches; so is
        // -9223372036854775809, which the parser holds as a float.
        if (!value_->is_number_integer()) return mismatch("i64");
        out = value_->get<std::int64_t>();
        return true;
    }

    // Unknown members need no skipping, because each one is reached by pointer.
    bool skip() { return true; }
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // Holds the text of the last fail; these messages carry no position.
    const std::string& error() const { return error_; }

private:
    // The mismatched value is described from the parsed tree itself.
    bool mismatch(std::string_view expected) { return fail(invalid_type_text(*value_, expected)); }

    const Json* value_;
    std::string error_;
};

// Matches keys against a record's fields, in field order, and remembers which were seen so
// that a repeated key and the first missing required field can be named.
template <std::size_t N>
class Fields {
public:
    // An unknown key makes readers skip its value; kRepeated comes back only after the duplicate
    // has already been reported through the source.
    static constexpr int kUnknown = -1;
    static constexpr int kRepeated = -2;

    // Construction deduces N from the array, so one Fields object per record matches that record's
    // names.
    explicit constexpr Fields(const std::array<std::string_view, N>& names) : names_(names) {}

    template <class Source>
    int match(Source& source, std::string_view key) {
        for (std::size_t i = 0; i < N; ++i) {
            if (names_[i] != key) continue;
            // seen_ holds one bit per field index, so this works only while N is at most 32;
            // kItemFields uses 11.
            if (seen_ & (1u << i)) {
                source.fail("duplicate field `" + std::string(key) + "`");
                return kRepeated;
            }
            seen_ |= 1u << i;
            return static_cast<int>(i);
        }
        return kUnknown;
    }

    template <class Source>
    bool require(Source& source, std::uint32_t required) const {
        // required uses the same bit order as names; the lowest missing index is named, so an item
        // holding only id reports `type`.
        const std::uint32_t missing = required & ~seen_;
        for (std::size_t i = 0; i < N; ++i) {
            if (missing & (1u << i)) return source.fail("missing field `" + std::string(names_[i]) + "`");
        }
        return true;
    }

private:
    // Bound to the namespace-scope constexpr arrays, which outlive every Fields object.
    const std::array<std::string_view, N>& names_;
    std::uint32_t seen_ = 0;
};

// An optional field: null stands for absent.
template <class Source, class T, class ReadValue>
bool read_optional(Source& source, std::optional<T>& out, ReadValue&& read_value) {
    bool null = false;
    if (!source.at_null(null)) return false;
    // Null clears the field, so it later counts as absent, and the null itself is still consumed.
    if (null) {
        out.reset();
        return source.read_null();
    }
    // A value is built in place and read into it.
    return read_value(out.emplace());
}

template <class Source>
bool optional_string(Source& source, std::optional<std::string>& out) {
    return read_optional(source, out, [&](std::string& value) { return source.string(value); });
}

template <class Source>
bool optional_integer(Source& source, std::optional<std::int64_t>& out) {
    return read_optional(source, out, [&](std::int64_t& value) { return source.integer(value); });
}

// A list that may be absent or null, both meaning empty.
template <class Source, class T, class ReadElement>
bool optional_list(Source& source, std::vector<T>& out, ReadElement&& read_element) {
    bool null = false;
    if (!source.at_null(null)) return false;
    // Cleared before reading, so the result holds only the elements read here.
    out.clear();
    if (null) return source.read_null();
    // Each element is appended as a default record, then filled in place.
    return source.array([&] { return read_element(source, out.emplace_back()); });
}

constexpr std::array<std::string_view, 2> kSerialTriggerFields = {"receive", "jump_to"};
constexpr std::array<std::string_view, 2> kTimeTriggerFields = {"elapsed_ms", "send"};
// The order is significant: type, id and file take bits 0, 1 and 2, which the masks in read_item
// depend on.
constexpr std::array<std::string_view, 11> kItemFields = {
    "type",          "id",          "file",        "volume",          "timeout",      "next",
    "reversed_file", "on_start_send", "on_end_send", "serial_triggers", "time_triggers"};
constexpr std::array<std::string_view, 4> kPlaylistFileFields = {"play_start", "media_path", "authored_with",
                                                                 "playlist"};

template <class Source>
bool read_serial_trigger(Source& source, SerialTrigger& trigger) {
    Fields fields(kSerialTriggerFields);
    return source.object("struct SerialTrigger",
                         [&](std::string_view key) {
                             switch (fields.match(source, key)) {
                                 case 0: return source.integer(trigger.receive);
                                 case 1: return source.string(trigger.jump_to);
                                 // The duplicate is already reported, so returning false just
                                 // stops the object.
                                 case Fields<2>::kRepeated: return false;
                                 default: return source.skip();
                             }
                         }) &&
           fields.require(source, 0b11);
}

template <class Source>
bool read_time_trigger(Source& source, TimeTrigger& trigger) {
    Fields fields(kTimeTriggerFields);
    return source.object("struct TimeTrigger",
                         [&](std::string_view key) {
                             switch (fields.match(source, key)) {
                                 case 0: return source.integer(trigger.elapsed_ms);
                                 case 1: return source.integer(trigger.send);
                                 case Fields<2>::kRepeated: return false;
                                 default: return source.skip();
                             }
                         }) &&
           fields.require(source, 0b11);
}

template <class Source>
bool read_id(Source& source, std::string& id) { return source.string(id); }
template <class Source>
bool read_id(Source& source, std::optional<std::string>& id) { return optional_string(source, id); }

template <class Source, class Id>
bool read_item(Source& source, BasicItem<Id>& item) {
    // Items read from a file may omit id or give null, while items from the command interface must
    // carry a string id.
    constexpr bool id_required = std::is_same_v<Id, std::string>;
    Fields fields(kItemFields);
    const bool read = source.object("struct Item", [&](std::string_view key) {
        switch (fields.match(source, key)) {
            case 0: return source.string(item.type);
            case 1: return read_id(source, item.id);
            case 2: return source.string(item.file);
            case 3: return optional_integer(source, item.volume);
            case 4: return optional_integer(source, item.timeout);
            case 5: return optional_string(source, item.next);
            case 6: return optional_string(source, item.reversed_file);
            case 7: return optional_integer(source, item.on_start_send);
            case 8: return optional_integer(source, item.on_end_send);
            case 9: return optional_list(source, item.serial_triggers, read_serial_trigger<Source>);
            case 10: return optional_list(source, item.time_triggers, read_time_trigger<Source>);
            case Fields<11>::kRepeated: return false;
            default: return source.skip();
        }
    });
    // type, file, and id where the record needs one
    return read && fields.require(source, id_required ? 0b111u : 0b101u);
}

template <class Source, class ItemT>
bool read_playlist_file(Source& source, BasicPlaylistFile<ItemT>& file) {
    Fields fields(kPlaylistFileFields);
    // Nothing is required here: an absent key leaves that field of the record as it was
    // constructed.
    return source.object("struct PlaylistFile", [&](std::string_view key) {
        switch (fields.match(source, key)) {
            case 0: return source.string(file.play_start);
            case 1: return source.string(file.media_path);
            case 2: return optional_string(source, file.authored_with);
            case 3:
                // Unlike trigger lists, playlist is read as a plain array, so null is rejected;
                // items are appended one by one to file.playlist.
                return source.array([&] { return read_item(source, file.playlist.emplace_back()); });
            case Fields<4>::kRepeated: return false;
            default: return source.skip();
        }
    });
}

}  // namespace

Result<RawPlaylistFile, std::string> read_playlist_text(std::string_view text) {
    json5::Reader reader(text);
    Json5Source source(reader);
    RawPlaylistFile file;
    // finish rejects anything after the document, such as a second "{}"; either failure reports
    // the reader's error text.
    if (!read_playlist_file(source, file) || !reader.finish()) return Failure{reader.error().text()};
    return file;
}

Result<PlaylistFile, std::string> playlist_from_json(const Json& value) {
    JsonSource source(value);
    PlaylistFile file;
    // The parsed value is already complete, so there is no trailing input to check.
    if (!read_playlist_file(source, file)) return Failure{source.error()};
    return file;
}

}  // namespace brivo::playlist
