/*
 * Writes a PlaylistFile as JSON text in a single pass. write_playlist walks the records in field
 * order and drives a FileWriter, which tracks the nesting depth and whether the current container
 * is still empty; from these it places commas, line breaks and two-space indentation.
 * playlist_file_text uses the indented layout and playlist_answer_text the compact one. Both share
 * the same walk, so their outputs differ only in white space.
 */
#include "playlist/writing.hpp"

#include <charconv>

#include "common/json_text.hpp"

namespace brivo::playlist {

namespace {

// Writes the text directly rather than through a JSON tree: the bytes are exactly those of
// nlohmann's dump(2) of the tree, or of its compact dump(), at a fraction of the cost and of
// the memory for large playlists (a tree takes several times the text's size).
class FileWriter {
public:
    enum class Layout { file, compact };
    FileWriter(std::string& out, Layout layout) : out_(out), compact_(layout == Layout::compact) {}

    // first_ is reset so that the new container's first member is written without a comma.
    void open(char bracket) {
        out_ += bracket;
        ++depth_;
        first_ = true;
    }
    // The depth drops before the line break, so the closing bracket lines up with the line that
    // opened it. first_ is then set to false, so any sibling that follows gets a comma. An empty
    // serial_triggers thus gives "serial_triggers": [] and then "," before time_triggers.
    void close(char bracket) {
        --depth_;
        if (first_) {  // nothing inside: "[]" on one line
            out_ += bracket;
        } else {
            new_line();
            out_ += bracket;
        }
        first_ = false;
    }
    // Starts a member or element: comma, line break and indentation.
    void next() {
        // Every element and member passes through here. key calls it for members, and array loops
        // call it before open so that items are separated.
        if (!first_) out_ += ',';
        first_ = false;
        new_line();
    }
    void key(std::string_view name) {
        next();
        out_ += '"';
        out_ += name;  // field names need no escaping
        // The indented layout puts a space after the colon and the compact layout does not,
        // matching dump(2) and dump().
        out_ += compact_ ? "\":" : "\": ";
    }
    void string(std::string_view text) { append_json_string(out_, text); }
    void integer(std::int64_t value) {
        // Twenty-four bytes exceed the twenty characters of the longest int64,
        // -9223372036854775808.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out_.append(buffer, end);
    }

    void member(std::string_view name, std::string_view text) {
        key(name);
        string(text);
    }
    void member(std::string_view name, std::int64_t value) {
        key(name);
        integer(value);
    }
    template <class T>
    void optional_member(std::string_view name, const std::optional<T>& value) {
        // T picks the overload, so optional strings are written quoted and escaped and optional
        // integers bare.
        if (value) member(name, *value);
    }

private:
    void new_line() {
        // Compact output has no line breaks at all. The indented layout indents two spaces per
        // depth level, e.g. six spaces inside an item's trigger array.
        if (compact_) return;
        out_ += '\n';
        out_.append(2 * depth_, ' ');
    }

    std::string& out_;
    bool compact_;
    std::size_t depth_ = 0;
    bool first_ = true;
};

void write_playlist(const PlaylistFile& file, FileWriter& out) {
    out.open('{');
    out.member("play_start", file.play_start);
    out.member("media_path", file.media_path);
    out.optional_member("authored_with", file.authored_with);
    out.key("playlist");
    out.open('[');
    for (const auto& item : file.playlist) {
        out.next();
        out.open('{');
        out.member("type", item.type);
        out.member("id", item.id);
        out.member("file", item.file);
        out.optional_member("volume", item.volume);
        out.optional_member("timeout", item.timeout);
        out.optional_member("next", item.next);
        out.optional_member("reversed_file", item.reversed_file);
        out.optional_member("on_start_send", item.on_start_send);
        out.optional_member("on_end_send", item.on_end_send);
        out.key("serial_triggers");
        out.open('[');
        for (const auto& trigger : item.serial_triggers) {
            out.next();
            out.open('{');
            out.member("receive", trigger.receive);
            out.member("jump_to", trigger.jump_to);
            out.close('}');
        }
        out.close(']');
        out.key("time_triggers");
        out.open('[');
        for (const auto& trigger : item.time_triggers) {
            out.next();
            out.open('{');
            out.member("elapsed_ms", trigger.elapsed_ms);
            out.member("send", trigger.send);
            out.close('}');
        }
        out.close(']');
        out.close('}');
    }
    out.close(']');
    out.close('}');
}

}  // namespace

std::string playlist_file_text(const PlaylistFile& file) {
    std::string text;
    // The per-item figures are only reserve guesses; a longer text simply grows the string.
    text.reserve(256 + file.playlist.size() * 480);
    FileWriter out(text, FileWriter::Layout::file);
    write_playlist(file, out);
    return text;
}

std::string playlist_answer_text(const PlaylistFile& file) {
    std::string text;
    text.reserve(256 + file.playlist.size() * 300);
    FileWriter out(text, FileWriter::Layout::compact);
    write_playlist(file, out);
    return text;
}

}  // namespace brivo::playlist
