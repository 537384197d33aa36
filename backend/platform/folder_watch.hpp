#pragma once

// Tells when something in a folder changes (an entry made, removed, renamed or written),
// for a few folders watched together, without looking into their subfolders.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brivo::platform {

class FolderWatch {
public:
    // Called on the watch's own thread with the index of the folder in the list given; never
    // after the watch has been destroyed. It must not destroy the watch.
    using Changed = std::function<void(std::size_t folder)>;

    // Ends the watch and waits for its thread: no call of `changed` runs after this.
    virtual ~FolderWatch() = default;
};

// Watches each folder of `folders` from the moment this returns. A folder that cannot be
// watched (missing, not a folder, no rights) is left out: its changes go unreported.
std::unique_ptr<FolderWatch> watch_folders(const std::vector<std::string>& folders, FolderWatch::Changed changed);

}  // namespace brivo::platform
