#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/abandonment.hpp"
#include "common/result.hpp"
#include "media/media_reader.hpp"

namespace brivo::play_root {
class DiskWatch;
class MediaGrants;
}

namespace brivo::commands {

// The host's native file and folder choosers. Called on a worker thread, which waits
// for the author's choice; nothing means the author cancelled. A chooser whose `caller` is
// abandoned before the choice answers nothing and takes no choice.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<std::string> pick_folder(Abandonment& caller) = 0;
    virtual std::optional<std::string> pick_file(std::string_view title, std::string_view start_folder,
                                                 Abandonment& caller) = 0;
};

// The running application, handed to commands that need it; never a JSON argument.
struct HostContext {
    // Where settings.json lives.
    std::string settings_dir;
    DialogService* dialogs = nullptr;
    // The folders the media URL service may serve; shared with the service's threads.
    play_root::MediaGrants* grants = nullptr;
    // Follows the open play-root's folders; without one, the page is told of no change on disk.
    play_root::DiskWatch* disk_watch = nullptr;
    // Without one, every length and decoded thumbnail is unknown.
    media::MediaReader* media = nullptr;
    // The page that made the current call; abandoned when it goes before its answer (an
    // asynchronous call gets a context of its own).
    std::shared_ptr<Abandonment> caller = std::make_shared<Abandonment>();
};

}  // namespace brivo::commands
