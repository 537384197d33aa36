#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/host_context.hpp"
#include "host/core/message_box.hpp"

namespace brivo::host::gtk {

// The native file and folder choosers. A command's worker asks and waits; the chooser
// itself is shown on the UI thread, since GTK may be touched from no other.
class NativeDialogs : public commands::DialogService {
public:
    NativeDialogs();
    ~NativeDialogs() override;

    std::optional<std::string> pick_folder(Abandonment& caller) override;
    std::optional<std::string> pick_file(std::string_view title, std::string_view start_folder,
                                         Abandonment& caller) override;

    // UI thread. Choosers are transient for `owner` while it lives.
    void set_owner(GtkWindow* owner);
    // UI thread, after the main loop has ended: every chooser still open or not yet
    // shown answers "cancelled", so no worker waits for a window that is gone.
    void cancel_all();

private:
    struct Pick;
    struct Request {
        GtkFileChooserAction action;
        std::string title;
        std::string start_folder;
    };

    std::optional<std::string> ask(Request request);
    void show(const std::shared_ptr<Pick>& pick, const Request& request);
    void answer(Pick& pick, std::optional<std::string> choice);
    static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);

    std::mutex mutex_;
    bool closed_ = false;
    std::vector<std::shared_ptr<Pick>> waiting_;  // guarded by mutex_

    // UI thread only.
    GtkWindow* owner_ = nullptr;
    std::map<GtkNativeDialog*, std::shared_ptr<Pick>> showing_;
};

// A modal message box on the UI thread, answered once a button is pressed (or the box is
// dismissed, or destroyed with its owner) without running a loop of its own.
void show_message_box(GtkWindow* owner, const MessageBox& box, std::function<void(std::string)> answer);

}  // namespace brivo::host::gtk
