#include "host/gtk/native_dialogs.hpp"

#include <algorithm>
#include <future>

#include "host/core/host_texts.hpp"
#include "host/gtk/glib_ptr.hpp"
#include "host/gtk/ui_thread.hpp"

namespace brivo::host::gtk {

struct NativeDialogs::Pick {
    std::promise<std::optional<std::string>> promise;
    bool answered = false;  // guarded by NativeDialogs::mutex_
    GObjectPtr<GtkFileChooserNative> dialog;  // UI thread only
    SignalConnection response;

    ~Pick() {
        response.disconnect();
        if (dialog) gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog.get()));
    }
};

NativeDialogs::NativeDialogs() = default;
NativeDialogs::~NativeDialogs() = default;

// Each chooser answers only the request that opened it, so a page that has gone meanwhile
// takes nothing meant for another; the chooser stays until the author closes it.
std::optional<std::string> NativeDialogs::pick_folder(Abandonment&) {
    // The system's defaults: no title of our own, no starting folder.
    return ask(Request{GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, {}, {}});
}

std::optional<std::string> NativeDialogs::pick_file(std::string_view title, std::string_view start_folder,
                                                    Abandonment&) {
    return ask(Request{GTK_FILE_CHOOSER_ACTION_OPEN, std::string(title), std::string(start_folder)});
}

void NativeDialogs::set_owner(GtkWindow* owner) { owner_ = owner; }

std::optional<std::string> NativeDialogs::ask(Request request) {
    auto pick = std::make_shared<Pick>();
    auto choice = pick->promise.get_future();
    {
        std::lock_guard lock(mutex_);
        if (closed_) return std::nullopt;
        waiting_.push_back(pick);
    }
    // The worker keeps no share of the pick: the chooser in it is released on the UI thread.
    post_to_ui([this, pick = std::move(pick), request = std::move(request)] { show(pick, request); });
    try {
        return choice.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // the chooser went unanswered: the application is ending
    }
}

void NativeDialogs::show(const std::shared_ptr<Pick>& pick, const Request& request) {
    {
        std::lock_guard lock(mutex_);
        if (pick->answered) return;
    }
    const char* title = request.title.empty() ? nullptr : request.title.c_str();
    pick->dialog = GObjectPtr<GtkFileChooserNative>::adopt(
        gtk_file_chooser_native_new(title, owner_, request.action, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(pick->dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    if (!request.start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pick->dialog.get()), owner_ != nullptr);
    auto* dialog = GTK_NATIVE_DIALOG(pick->dialog.get());
    pick->response = SignalConnection(dialog, "response", G_CALLBACK(on_response), this);
    showing_[dialog] = pick;
    gtk_native_dialog_show(dialog);
}

void NativeDialogs::on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* self = static_cast<NativeDialogs*>(data);
    auto found = self->showing_.find(dialog);
    if (found == self->showing_.end()) return;
    std::shared_ptr<Pick> pick = std::move(found->second);
    self->showing_.erase(found);

    std::optional<std::string> choice;
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        // File names are bytes here; what is not UTF-8 becomes U+FFFD.
        if (path) choice = GCharPtr(g_utf8_make_valid(path.get(), -1)).get();
    }
    self->answer(*pick, std::move(choice));
    // The chooser is released once its signal emission is over.
    post_to_ui([pick = std::move(pick)] {});
}

void NativeDialogs::answer(Pick& pick, std::optional<std::string> choice) {
    {
        std::lock_guard lock(mutex_);
        if (pick.answered) return;
        pick.answered = true;
        std::erase_if(waiting_, [&](const auto& entry) { return entry.get() == &pick; });
    }
    pick.promise.set_value(std::move(choice));
}

void NativeDialogs::cancel_all() {
    std::vector<std::shared_ptr<Pick>> waiting;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waiting = waiting_;
    }
    for (auto& pick : waiting) answer(*pick, std::nullopt);
    showing_.clear();
}

namespace {

struct MessageBoxState {
    MessageBox box;
    std::function<void(std::string)> answer;
    bool answered = false;

    void send(MessageBox::Pressed pressed) {
        if (answered) return;
        answered = true;
        answer(message_box_answer(box, pressed));
    }
    // A box that goes without a response (its window destroyed) still answers.
    ~MessageBoxState() { send(MessageBox::Pressed::dismissed); }
};

GtkMessageType message_type(MessageBox::Kind kind) {
    switch (kind) {
        case MessageBox::Kind::warning:
            return GTK_MESSAGE_WARNING;
        case MessageBox::Kind::error:
            return GTK_MESSAGE_ERROR;
        case MessageBox::Kind::info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

MessageBox::Pressed pressed_for(gint response) {
    switch (response) {
        case GTK_RESPONSE_YES:
            return MessageBox::Pressed::yes;
        case GTK_RESPONSE_NO:
            return MessageBox::Pressed::no;
        case GTK_RESPONSE_CANCEL:
            return MessageBox::Pressed::cancel;
        default:
            return MessageBox::Pressed::dismissed;  // Escape, the window's close button
    }
}

void on_message_box_response(GtkDialog* dialog, gint response, gpointer data) {
    static_cast<MessageBoxState*>(data)->send(pressed_for(response));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void show_message_box(GtkWindow* owner, const MessageBox& box, std::function<void(std::string)> answer) {
    GtkWidget* dialog = gtk_message_dialog_new(owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(box.kind), GTK_BUTTONS_NONE, "%s", box.text.c_str());
    if (box.title) gtk_window_set_title(GTK_WINDOW(dialog), box.title->c_str());

    // Buttons in the roles yes, no, cancel; OK plays the yes role.
    std::vector<std::pair<std::string, gint>> buttons;
    switch (box.buttons) {
        case MessageBox::Buttons::ok:
            buttons = {{std::string(kOkLabel), GTK_RESPONSE_YES}};
            break;
        case MessageBox::Buttons::ok_cancel:
            buttons = {{std::string(kOkLabel), GTK_RESPONSE_YES}, {std::string(kCancelLabel), GTK_RESPONSE_CANCEL}};
            break;
        case MessageBox::Buttons::custom:
            buttons = {{box.labels[0], GTK_RESPONSE_YES}};
            if (box.has_no) buttons.emplace_back(box.labels[1], GTK_RESPONSE_NO);
            buttons.emplace_back(box.labels[2], GTK_RESPONSE_CANCEL);
            break;
    }
    for (const auto& [label, response] : buttons) {
        // A plain label: the page's text is shown as written, "_" is no mnemonic.
        GtkWidget* button = gtk_button_new_with_label(label.c_str());
        gtk_widget_set_can_default(button, TRUE);
        gtk_widget_show(button);
        gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, response);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);

    // The state goes with the dialog: the handler is disconnected when the dialog is
    // finalised, which frees the state (answering, should no button have been pressed).
    auto* state = new MessageBoxState{box, std::move(answer), false};
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_box_response), state,
                          [](gpointer data, GClosure*) { delete static_cast<MessageBoxState*>(data); },
                          GConnectFlags(0));
    gtk_widget_show(dialog);
}

}  // namespace brivo::host::gtk
