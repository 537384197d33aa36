#pragma once

#include <mutex>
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

    // Whether an absolute path lies inside a granted folder, judged on the lexically
    // normalised path, whole component by whole component. Links are not resolved: a
    // play-root may link its media folders elsewhere and they are still served.
    bool allows(std::string_view path) const;

    std::vector<std::string> folders() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> folders_;  // normalised, "/"-separated, no trailing "/"
};

}  // namespace brivo::play_root
