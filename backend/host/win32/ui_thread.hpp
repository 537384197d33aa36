#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <mutex>

namespace brivo::host::win32 {

// The road to the UI thread: a message-only window whose messages carry tasks. Tasks
// posted once it is closed are dropped where they were posted.
class UiTasks {
public:
    UiTasks() = default;
    UiTasks(const UiTasks&) = delete;
    UiTasks& operator=(const UiTasks&) = delete;

    // UI thread, before the loop runs.
    bool open();
    // Any thread.
    void post(std::function<void()> task);
    // UI thread, once the loop is over: tasks still queued are dropped unrun.
    void close();

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::mutex mutex_;
    HWND window_ = nullptr;
    bool closed_ = false;
};

}  // namespace brivo::host::win32
