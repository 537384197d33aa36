#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivo::play_root {
class MediaGrants;
}

namespace brivo::commands {

// The host's native file and folder choosers. Called on a worker thread, which waits
// for the author's choice; nothing means the author cancelled.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<std::string> pick_folder() = 0;
    virtual std::optional<std::string> pick_file(std::string_view title, std::string_view start_folder) = 0;
};

// The running application, handed to commands that need it; never a JSON argument.
struct HostContext {
    // Where settings.json lives.
    std::string settings_dir;
    DialogService* dialogs = nullptr;
    // The folders the media URL service may serve; shared with the service's threads.
    play_root::MediaGrants* grants = nullptr;
};

}  // namespace brivo::commands
