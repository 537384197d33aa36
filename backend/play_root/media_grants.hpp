#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace brivo::play_root {

// The folders whose files the media URL service may serve, each with everything below
// it. Commands add on the UI thread while the service reads from its own threads, so one
// lock guards the set. It only grows and lives as long as the process.
class MediaGrants {
public:
    // Why the folder cannot be granted, as the failure. Granting a folder twice changes
    // nothing.
    Result<std::monostate, std::string> grant(std::string_view folder);

    // The lexically normalised form of an absolute path when it lies inside a granted
    // folder, judged whole component by whole component; nothing otherwise. Links are not
    // resolved: a play-root may link its media folders elsewhere and they are still served.
    // The service opens the text it answers, so that the check and the open read one path.
    std::optional<std::string> allowed(std::string_view path) const;
    bool allows(std::string_view path) const { return allowed(path).has_value(); }

    std::vector<std::string> folders() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> folders_;  // normalised, "/"-separated, no trailing "/"
};

}  // namespace brivo::play_root
