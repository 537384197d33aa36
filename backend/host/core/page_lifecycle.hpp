#pragma once

// How a desktop host's page goes, decided once for every host. Until the page has loaded
// once, a failure means the application cannot run. Afterwards a page process that ends
// (out of memory, a driver fault) would leave the window blank: the author is told what
// was lost and the UI starts again at the start screen. A page that keeps ending soon
// after each start would only show the same box again and again, so the host stops then
// as it does when it cannot start.
//
// The host hands over what its web view reports and carries out each decision; the page's
// events and the author's answer arrive on the UI thread, with the time they happened.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/message_box.hpp"

namespace brivo::host {

class PageLifecycle {
public:
    using Clock = std::chrono::steady_clock;

    // The host stops at the kCrashLimit-th page in a row that ended within kShortLife of
    // its load (or before it had loaded at all). A page that lived longer starts the count
    // afresh. The time the author takes to read the box is not part of a page's life.
    static constexpr int kCrashLimit = 3;
    static constexpr std::chrono::seconds kShortLife{60};

    enum class Step {
        carry_on,  // nothing to do
        stop,      // end with fatal_text(cause) and a non-zero status
        report,    // page_lost the core, show `box`, and hand the author's answer to answered()
        reload,    // load the entry document again
        close,     // destroy the window; the application ends normally
    };
    struct Decision {
        Step step = Step::carry_on;
        std::string cause;
        std::optional<MessageBox> box;
        bool operator==(const Decision&) const = default;
    };

    // `page_process` names the process that runs the page, in the host's own words, for
    // the failure texts ("web content process").
    explicit PageLifecycle(std::string_view page_process) : page_process_(page_process) {}

    Decision loaded(Clock::time_point now);
    // A failure to load the entry document, in the host's words.
    Decision load_failed(std::string cause);
    // The page's process ended (not by the host's own doing).
    Decision page_ended(Clock::time_point now);
    // The web view as a whole is gone, and the page with it: nothing can be reloaded.
    Decision browser_ended();
    // The author closed the box that a report showed.
    Decision answered();

private:
    Decision stop(std::string cause);

    std::string page_process_;
    bool started_ = false;
    bool stopped_ = false;
    bool reporting_ = false;
    bool closing_ = false;
    // When the running page loaded; nothing while none has loaded since the last end.
    std::optional<Clock::time_point> loaded_at_;
    int short_lives_ = 0;
};

}  // namespace brivo::host
