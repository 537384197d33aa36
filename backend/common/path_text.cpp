/*
 * Reads path text by consuming it from the front of a string_view passed by reference:
 * take_path_segment and skip_path_separators are the single steps, and take_windows_prefix builds
 * on them to recognise a drive, share, verbatim or device prefix, leaving `rest` just after it. On
 * every path that returns no prefix, `rest` is left as it came.
 */
#include "common/path_text.hpp"

namespace brivo {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool starts_with_drive(std::string_view text) { return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':'; }

std::string upper_drive(std::string_view text) {
    const char letter = text[0] >= 'a' && text[0] <= 'z' ? static_cast<char>(text[0] - 'a' + 'A') : text[0];
    return std::string(1, letter) + ":";
}

}  // namespace

std::string_view take_path_segment(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !is_path_separator(rest[end])) ++end;
    std::string_view segment = rest.substr(0, end);
    rest.remove_prefix(end);
    return segment;
}

void skip_path_separators(std::string_view& rest) {
    while (!rest.empty() && is_path_separator(rest.front())) rest.remove_prefix(1);
}

std::optional<WindowsPrefix> take_windows_prefix(std::string_view& rest) {
    using Kind = WindowsPrefix::Kind;
    // Two leading separators: a "?" or "." followed by a separator marks a verbatim or device
    // path; anything else may still be a share.
    if (rest.size() >= 2 && is_path_separator(rest[0]) && is_path_separator(rest[1])) {
        std::string_view after = rest.substr(2);
        if (after.size() >= 2 && (after[0] == '?' || after[0] == '.') && is_path_separator(after[1])) {
            const bool verbatim = after[0] == '?';
            after.remove_prefix(2);
            std::string_view first = take_path_segment(after);
            if (!verbatim) {
                rest = after;
                return WindowsPrefix{Kind::device, std::string(first)};
            }
            if (first == "UNC") {
                skip_path_separators(after);
                std::string server(take_path_segment(after));
                skip_path_separators(after);
                std::string share(take_path_segment(after));
                rest = after;
                return WindowsPrefix{Kind::verbatim_unc, server + "\\" + share};
            }
            rest = after;
            // Only a first segment of exactly one letter and a colon counts as a drive: "\\?\c:\x"
            // gives "C:" with `rest` at "\x".
            if (first.size() == 2 && starts_with_drive(first)) return WindowsPrefix{Kind::verbatim_drive, upper_drive(first)};
            return WindowsPrefix{Kind::verbatim, std::string(first)};
        }
        // "\\server\share": a share needs both names.
        std::string_view probe = after;
        std::string_view server = take_path_segment(probe);
        // A non-empty `probe` means a separator follows the server name: "\\srv\share\a" gives
        // "srv\share" with `rest` at "\a", while "\\srv" or "\\srv\" leaves `rest` as it was.
        if (!server.empty() && !probe.empty()) {
            skip_path_separators(probe);
            std::string_view share = take_path_segment(probe);
            if (!share.empty()) {
                rest = probe;
                return WindowsPrefix{Kind::unc, std::string(server) + "\\" + std::string(share)};
            }
        }
        return std::nullopt;
    }
    if (starts_with_drive(rest)) {
        WindowsPrefix drive{Kind::drive, upper_drive(rest)};
        rest.remove_prefix(2);
        return drive;
    }
    return std::nullopt;
}

}  // namespace brivo
