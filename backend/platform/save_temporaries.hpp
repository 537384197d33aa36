#pragma once

// The names of the temporary files a save writes beside its target, shared by the
// per-system files so that both recognise the same leftovers.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivo::platform {

// Temporary files are named ".<name>.brivo-rezevi-save-<pid>-<n>.tmp": a pattern no
// author gives a file, so that only our own leftovers are ever removed.
inline constexpr std::string_view kTemporaryMark = ".brivo-rezevi-save-";
inline constexpr std::string_view kTemporaryEnd = ".tmp";

inline std::string temporary_name(const std::string& name, unsigned long process, unsigned number) {
    return "." + name + std::string(kTemporaryMark) + std::to_string(process) + "-" + std::to_string(number) +
           std::string(kTemporaryEnd);
}

// The writer's process id when `entry` is a temporary file of a save of `name`.
inline std::optional<long long> temporary_writer(std::string_view entry, const std::string& name) {
    const std::string head = "." + name + std::string(kTemporaryMark);
    if (!entry.starts_with(head) || !entry.ends_with(kTemporaryEnd)) return std::nullopt;
    std::string_view middle = entry.substr(head.size(), entry.size() - head.size() - kTemporaryEnd.size());
    const auto dash = middle.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return std::nullopt;
    auto digits = [](std::string_view text) {
        return text.size() <= 18 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1))) return std::nullopt;
    return std::stoll(std::string(middle.substr(0, dash)));
}

}  // namespace brivo::platform
