#include "media/windows/duration.hpp"

#include <propkey.h>

#include "common/path_text.hpp"
#include "media/bounded_call.hpp"
#include "platform/files.hpp"
#include "platform/windows.hpp"

namespace brivo::media::windows {

std::optional<std::int64_t> media_duration(IShellItem2& item) {
    ULONGLONG ticks = 0;
    if (FAILED(item.GetUInt64(PKEY_Media_Duration, &ticks)) || ticks == 0) return std::nullopt;
    constexpr ULONGLONG kTicksPerMillisecond = 10'000;
    // Rounded without adding first, so that the largest value cannot overflow.
    return static_cast<std::int64_t>(ticks / kTicksPerMillisecond +
                                     (ticks % kTicksPerMillisecond >= kTicksPerMillisecond / 2 ? 1 : 0));
}

std::optional<std::int64_t> read_duration(const std::string& file_path, std::chrono::milliseconds limit) {
    // Only regular files: a pipe or a device would block the property handler on opening.
    if (file_path.empty() || has_nul(file_path) || !platform::is_regular_file(file_path)) return std::nullopt;
    // The Shell gives up on no read of its own, so a hung network share is cut off here.
    return call_within<std::int64_t>(
        limit, [path = platform::to_utf16(platform::shell_path(file_path))]() -> std::optional<std::int64_t> {
            // The thread is ours and ends with the call, so COM goes with it; the item is
            // released before it.
            const platform::ComApartment com;
            platform::ComRef<IShellItem2> item;
            if (FAILED(::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem2, item.put_void())) || !item)
                return std::nullopt;
            return media_duration(*item.get());
        });
}

}  // namespace brivo::media::windows
