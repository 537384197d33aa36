#include "platform/folder_watch.hpp"

#include <array>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/windows.hpp"

namespace brivo::platform {
namespace {

constexpr DWORD kWatched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE;

// Owns an event of CreateEventW (null for none).
struct CloseEvent {
    static HANDLE invalid() { return nullptr; }
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using EventHandle = UniqueHandle<HANDLE, CloseEvent>;

// One watched folder: its handle, opened for overlapped reads of its changes, and the read
// under way. The buffer's content is never looked at: the owner rescans whatever changed.
struct Folder {
    std::size_t index = 0;
    KernelHandle handle;
    EventHandle done;
    OVERLAPPED overlapped{};
    alignas(DWORD) std::array<unsigned char, 16 * 1024> buffer{};
    bool reading = false;

    bool read() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = done.get();
        reading = ::ReadDirectoryChangesW(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), FALSE,
                                          kWatched, nullptr, &overlapped, nullptr) != 0;
        return reading;
    }
};

// A thread waits on every folder's read and on a stop event, so that ending the watch never
// waits for a change to come.
class DirectoryChangesWatch final : public FolderWatch {
public:
    DirectoryChangesWatch(const std::vector<std::string>& folders, Changed changed)
        : changed_(std::move(changed)), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            auto folder = std::make_unique<Folder>();
            folder->index = i;
            folder->handle = KernelHandle(::CreateFileW(
                to_utf16(folders[i]).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
            if (!folder->handle) continue;
            folder->done = EventHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!folder->done || !folder->read()) continue;
            folders_.push_back(std::move(folder));
        }
        thread_ = std::thread([this] { run(); });
    }

    ~DirectoryChangesWatch() override {
        ::SetEvent(stop_.get());
        thread_.join();
        for (auto& folder : folders_) {
            if (!folder->reading) continue;
            ::CancelIoEx(folder->handle.get(), &folder->overlapped);
            DWORD ignored = 0;
            // The read must have ended before its buffer and OVERLAPPED go.
            ::GetOverlappedResult(folder->handle.get(), &folder->overlapped, &ignored, TRUE);
        }
    }

    DirectoryChangesWatch(const DirectoryChangesWatch&) = delete;
    DirectoryChangesWatch& operator=(const DirectoryChangesWatch&) = delete;

private:
    void run() {
        std::vector<HANDLE> waits;
        std::vector<Folder*> owners;
        const auto gather = [&] {
            waits.assign(1, stop_.get());
            owners.assign(1, nullptr);
            for (auto& folder : folders_) {
                if (!folder->reading) continue;
                waits.push_back(folder->done.get());
                owners.push_back(folder.get());
            }
        };
        gather();
        for (;;) {
            const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
            if (woken == WAIT_OBJECT_0 || woken >= WAIT_OBJECT_0 + waits.size()) return;
            Folder& folder = *owners[woken - WAIT_OBJECT_0];
            DWORD bytes = 0;
            const bool ok = ::GetOverlappedResult(folder.handle.get(), &folder.overlapped, &bytes, FALSE) != 0;
            folder.reading = false;
            // Zero bytes means the changes overflowed the buffer: still a change.
            changed_(folder.index);
            // A folder that cannot be read again (removed meanwhile) is watched no further.
            if (!ok || !folder.read()) gather();
        }
    }

    Changed changed_;
    EventHandle stop_;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<FolderWatch> watch_folders(const std::vector<std::string>& folders, FolderWatch::Changed changed) {
    return std::make_unique<DirectoryChangesWatch>(folders, std::move(changed));
}

}  // namespace brivo::platform
