#pragma once

// The native pickers (the common item dialog) and message boxes (task dialogs). Each
// dialog runs on a thread of its own, owned by the main window, so the window's thread
// keeps its loop running and the page stays alive while a dialog is open.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/host_context.hpp"
#include "host/core/message_box.hpp"

namespace brivo::host::win32 {

class NativeDialogs : public commands::DialogService {
public:
    NativeDialogs();
    ~NativeDialogs() override;
    NativeDialogs(const NativeDialogs&) = delete;
    NativeDialogs& operator=(const NativeDialogs&) = delete;

    // Called on a worker, which waits for the author's choice.
    std::optional<std::string> pick_folder(Abandonment& caller) override;
    std::optional<std::string> pick_file(std::string_view title, std::string_view start_folder,
                                         Abandonment& caller) override;

    // Shows the box and returns at once; `answer` gets message_box_answer(box, pressed)
    // on the thread the box ran on: the caller carries it to where it belongs.
    void show_message_box(const MessageBox& box, std::function<void(std::string)> answer);

    // Dialogs opened from now on belong to `owner` (none: no owner).
    void set_owner(HWND owner);
    // Once the window is gone: every dialog still open is closed, every picker answers
    // "cancelled" at once, and no new one opens.
    void cancel_all();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// The window of a message box, for the tests that press its buttons: its title when it
// has none of its own.
std::wstring message_box_title(const MessageBox& box);

}  // namespace brivo::host::win32
