#include "platform/folder_watch.hpp"

#include <gio/gio.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>

namespace brivo::platform {
namespace {

// GLib's file monitors deliver their signals in the main context that was the thread's
// default when they were made. A host may run no GLib main loop at all (the browser host),
// and the desktop host's UI thread must never wait on the disk, so each watch iterates a
// context of its own on a thread of its own.
class GioFolderWatch final : public FolderWatch {
public:
    GioFolderWatch(const std::vector<std::string>& folders, Changed changed)
        : changed_(std::move(changed)), context_(g_main_context_new()) {
        std::promise<void> started;
        auto ready = started.get_future();
        thread_ = std::thread([this, folders, &started] { run(folders, started); });
        ready.wait();
    }

    ~GioFolderWatch() override {
        stopping_ = true;
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_context_unref(context_);
    }

    GioFolderWatch(const GioFolderWatch&) = delete;
    GioFolderWatch& operator=(const GioFolderWatch&) = delete;

private:
    struct Target {
        GioFolderWatch* watch;
        std::size_t index;
    };

    void run(const std::vector<std::string>& folders, std::promise<void>& started) {
        g_main_context_push_thread_default(context_);
        std::vector<GFileMonitor*> monitors;
        std::vector<Target> targets(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i) {
            targets[i] = Target{this, i};
            GFile* file = g_file_new_for_path(folders[i].c_str());
            GFileMonitor* monitor =
                g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
            g_object_unref(file);
            if (!monitor) continue;
            g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), &targets[i]);
            monitors.push_back(monitor);
        }
        started.set_value();
        while (!stopping_) g_main_context_iteration(context_, TRUE);
        for (GFileMonitor* monitor : monitors) {
            // Disconnected before cancelling: the targets go with this frame.
            g_signal_handlers_disconnect_matched(monitor, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(on_changed), nullptr);
            g_file_monitor_cancel(monitor);
            g_object_unref(monitor);
        }
        // What the monitors queued before they were cancelled is let go here, on their context.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
        if (event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT || event == G_FILE_MONITOR_EVENT_UNMOUNTED) return;
        auto* target = static_cast<Target*>(data);
        target->watch->changed_(target->index);
    }

    Changed changed_;
    GMainContext* context_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<FolderWatch> watch_folders(const std::vector<std::string>& folders, FolderWatch::Changed changed) {
    return std::make_unique<GioFolderWatch>(folders, std::move(changed));
}

}  // namespace brivo::platform
