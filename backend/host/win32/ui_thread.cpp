/*
 * Runs closures on the UI thread for any caller: post boxes each task on the heap and sends the
 * pointer, as the lParam of a private message, to a message-only window. That window's procedure,
 * driven by the UI thread's loop, takes the box back, runs the task and frees it. open must come
 * before post, and close shuts out new posts under the mutex before it drains the queue.
 */
#include "host/win32/ui_thread.hpp"

#include <memory>

namespace brivo::host::win32 {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kTaskClass[] = L"BrivoRezeviTasks";

}  // namespace

bool UiTasks::open() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTaskClass;
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return window_ != nullptr;
}

void UiTasks::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (!window_ || closed_) return;
    auto* owned = new std::function<void()>(std::move(task));
    // A failed post never reaches proc, so the box is freed here instead.
    if (!PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

void UiTasks::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    if (!window_) return;
    MSG message;
    while (PeekMessageW(&message, window_, kRunTask, kRunTask, PM_REMOVE)) {
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
    }
    DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT CALLBACK UiTasks::proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTask) {
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace brivo::host::win32
