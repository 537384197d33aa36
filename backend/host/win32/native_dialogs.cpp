#include "host/win32/native_dialogs.hpp"

#include <commctrl.h>
#include <shobjidl.h>
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "common/app_config.hpp"
#include "host/win32/com.hpp"
#include "platform/windows.hpp"

namespace brivo::host::win32 {

namespace {

constexpr int kYesButton = 1001;
constexpr int kNoButton = 1002;
constexpr int kCancelButton = 1003;

// A task dialog's custom labels take "&" as a mnemonic mark; the page's text is shown as written.
std::wstring plain_label(const std::string& label) {
    std::wstring text = platform::to_utf16(label);
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L'&') escaped += L'&';
        escaped += c;
    }
    return escaped;
}

struct Pick {
    std::mutex mutex;
    bool answered = false;
    std::promise<std::optional<std::string>> promise;

    void answer(std::optional<std::string> choice) {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        promise.set_value(std::move(choice));
    }
};

}  // namespace

std::wstring message_box_title(const MessageBox& box) {
    return platform::to_utf16(box.title ? *box.title : std::string(app::kProductName));
}

// What dialog threads share with the window's thread; a thread keeps it alive while it
// runs, so a dialog that outlives the window harms nothing.
struct NativeDialogs::Shared {
    std::mutex mutex;
    bool closed = false;                 // guarded by mutex
    std::vector<DWORD> open_threads;     // guarded by mutex
    std::vector<std::shared_ptr<Pick>> waiting;  // guarded by mutex
    std::atomic<HWND> owner{nullptr};

    // Runs `work` on a new thread, noted as open while it runs; false once closed.
    bool start(std::function<void()> work, const std::shared_ptr<Shared>& self, std::shared_ptr<Pick> pick = {}) {
        std::lock_guard lock(mutex);
        if (closed) return false;
        if (pick) waiting.push_back(pick);
        std::thread([self, work = std::move(work), pick] {
            {
                std::lock_guard lock(self->mutex);
                self->open_threads.push_back(GetCurrentThreadId());
            }
            work();
            std::lock_guard lock(self->mutex);
            std::erase(self->open_threads, GetCurrentThreadId());
            if (pick) std::erase(self->waiting, pick);
        }).detach();
        return true;
    }
};

namespace {

std::optional<std::string> run_file_dialog(HWND owner, bool folders, const std::wstring& title,
                                           const std::string& start_folder) {
    platform::ComApartment com;
    platform::ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                dialog.put_void()))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // One selection, no file-type filter, only things that have a file-system path.
    options &= ~FOS_ALLOWMULTISELECT;
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST;
    options |= folders ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    if (!title.empty()) dialog->SetTitle(title.c_str());
    if (!start_folder.empty()) {
        platform::ComRef<IShellItem> folder;
        std::wstring path = platform::to_utf16(platform::shell_path(start_folder));
        if (SUCCEEDED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem,
                                                  folder.put_void()))) {
            dialog->SetFolder(folder.get());
        }
    }
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, or the dialog could not open
    platform::ComRef<IShellItem> result;
    if (FAILED(dialog->GetResult(result.put()))) return std::nullopt;
    wchar_t* raw = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &raw)) || !raw) return std::nullopt;
    platform::CoTaskText text(raw);
    // Unpaired surrogates become U+FFFD.
    return platform::to_utf8(text.get());
}

MessageBox::Pressed run_task_dialog(HWND owner, const MessageBox& box) {
    std::wstring title = message_box_title(box);
    std::wstring content = platform::to_utf16(box.text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Escape and the close button answer as the cancel button would.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszContent = content.c_str();
    switch (box.kind) {
        case MessageBox::Kind::warning:
            config.pszMainIcon = TD_WARNING_ICON;
            break;
        case MessageBox::Kind::error:
            config.pszMainIcon = TD_ERROR_ICON;
            break;
        case MessageBox::Kind::info:
            config.pszMainIcon = TD_INFORMATION_ICON;
            break;
    }
    std::array<std::wstring, 3> labels;
    std::array<TASKDIALOG_BUTTON, 3> buttons{};
    switch (box.buttons) {
        case MessageBox::Buttons::ok:
            config.dwCommonButtons = TDCBF_OK_BUTTON;
            break;
        case MessageBox::Buttons::ok_cancel:
            config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
            break;
        case MessageBox::Buttons::custom: {
            const int ids[] = {kYesButton, kNoButton, kCancelButton};
            UINT count = 0;
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && !box.has_no) continue;
                labels[count] = plain_label(box.labels[i]);
                buttons[count] = TASKDIALOG_BUTTON{ids[i], labels[count].c_str()};
                ++count;
            }
            config.cButtons = count;
            config.pButtons = buttons.data();
            config.nDefaultButton = kYesButton;
            break;
        }
    }
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return MessageBox::Pressed::dismissed;
    switch (pressed) {
        case IDOK:
        case kYesButton:
            return MessageBox::Pressed::yes;
        case kNoButton:
            return MessageBox::Pressed::no;
        case kCancelButton:
            return MessageBox::Pressed::cancel;
        default:
            return MessageBox::Pressed::dismissed;  // IDCANCEL: Escape, the close button, or Cancel itself
    }
}

}  // namespace

NativeDialogs::NativeDialogs() : shared_(std::make_shared<Shared>()) {}

NativeDialogs::~NativeDialogs() { cancel_all(); }

// Each picker answers only the request that opened it, so a page that has gone meanwhile
// takes nothing meant for another; the picker stays until the author closes it.
std::optional<std::string> NativeDialogs::pick_folder(Abandonment&) {
    auto pick = std::make_shared<Pick>();
    auto choice = pick->promise.get_future();
    HWND owner = shared_->owner.load();
    // The system's defaults: no title of our own, no starting folder.
    if (!shared_->start([pick, owner] { pick->answer(run_file_dialog(owner, true, {}, {})); }, shared_, pick)) {
        return std::nullopt;
    }
    return choice.get();
}

std::optional<std::string> NativeDialogs::pick_file(std::string_view title, std::string_view start_folder,
                                                    Abandonment&) {
    auto pick = std::make_shared<Pick>();
    auto choice = pick->promise.get_future();
    HWND owner = shared_->owner.load();
    std::wstring wide_title = platform::to_utf16(title);
    std::string start(start_folder);
    if (!shared_->start([pick, owner, wide_title, start] { pick->answer(run_file_dialog(owner, false, wide_title, start)); },
                        shared_, pick)) {
        return std::nullopt;
    }
    return choice.get();
}

void NativeDialogs::show_message_box(const MessageBox& box, std::function<void(std::string)> answer) {
    HWND owner = shared_->owner.load();
    auto once = std::make_shared<std::function<void(std::string)>>(std::move(answer));
    bool started = shared_->start(
        [owner, box, once] {
            // Common controls 6 (the manifest's) draw the task dialog.
            INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
            InitCommonControlsEx(&controls);
            (*once)(message_box_answer(box, run_task_dialog(owner, box)));
        },
        shared_);
    if (!started) (*once)(message_box_answer(box, MessageBox::Pressed::dismissed));
}

void NativeDialogs::set_owner(HWND owner) { shared_->owner = owner; }

void NativeDialogs::cancel_all() {
    std::vector<DWORD> threads;
    std::vector<std::shared_ptr<Pick>> waiting;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        threads = shared_->open_threads;
        waiting = shared_->waiting;
    }
    // No worker may wait for a dialog of a window that is gone.
    for (auto& pick : waiting) pick->answer(std::nullopt);
    // A dialog closed by its window's close command answers as cancelled.
    for (DWORD thread : threads) {
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM) -> BOOL {
                PostMessageW(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
    }
}

}  // namespace brivo::host::win32
