/*
 * Turns the web view's reports into host decisions through one PageLifecycle per window. Four
 * flags (started, stopped, reporting, closing), the last load time and a count of short lives are
 * shared by all the handlers. Once stop() has run, every handler answers carry_on. A report waits
 * for answered() to choose between reload and close.
 */
#include "host/core/page_lifecycle.hpp"

#include <utility>

#include "host/core/host_texts.hpp"

namespace brivo::host {

namespace {

// Every report uses the same title, error kind and default OK button; only the text says whether
// the page will reload or the window will close.
MessageBox page_ended_box(std::string_view text) {
    MessageBox box;
    box.title = std::string(kPageEndedTitle);
    box.kind = MessageBox::Kind::error;
    box.text = std::string(text);
    return box;
}

}  // namespace

// Sets stopped_ before it returns, so every later event, including load_failed, is answered with
// carry_on.
PageLifecycle::Decision PageLifecycle::stop(std::string cause) {
    stopped_ = true;
    return {Step::stop, std::move(cause), std::nullopt};
}

PageLifecycle::Decision PageLifecycle::loaded(Clock::time_point now) {
    // A load after a stop changes nothing, so a late WebKit event cannot restart a host that is
    // stopping.
    if (stopped_) return {};
    started_ = true;
    loaded_at_ = now;
    return {};
}

PageLifecycle::Decision PageLifecycle::load_failed(std::string cause) {
    // Only a failure before the first load is fatal; once started_ is set, a failed reload goes
    // unreported.
    if (started_ || stopped_) return {};
    return stop(std::move(cause));
}

PageLifecycle::Decision PageLifecycle::page_ended(Clock::time_point now) {
    // An end while a box is already open is dropped, so the author sees one box per loss.
    if (stopped_ || reporting_) return {};
    if (!started_) return stop(page_ended_while_starting(page_process_));
    // A missing loaded_at_ means the page ended again without loading after a reload. That counts
    // as short. For example, loaded at 3000 and ended at 3005, then ended at 3010, gives three
    // short lives in a row.
    const bool short_life = !loaded_at_ || now - *loaded_at_ < kShortLife;
    // Any page that lived kShortLife or longer resets the streak to zero, so only consecutive
    // short lives reach kCrashLimit.
    short_lives_ = short_life ? short_lives_ + 1 : 0;
    loaded_at_.reset();
    // With kCrashLimit 3, the third short end stops the host instead of showing a third box.
    if (short_lives_ >= kCrashLimit) {
        return stop(page_ends_in_a_loop(page_process_, kCrashLimit, static_cast<int>(kShortLife.count())));
    }
    // From here until answered(), further page ends are ignored.
    reporting_ = true;
    return {Step::report, {}, page_ended_box(kPageEndedText)};
}

PageLifecycle::Decision PageLifecycle::browser_ended() {
    if (stopped_) return {};
    if (!started_) return stop(page_ended_while_starting(page_process_));
    // A box already open for the page says enough; its answer closes now.
    const bool told = reporting_;
    // Setting closing_ while a box is already open turns that box's answer into close instead of
    // reload.
    reporting_ = closing_ = true;
    if (told) return {};
    return {Step::report, {}, page_ended_box(kPageEndedClosingText)};
}

PageLifecycle::Decision PageLifecycle::answered() {
    // An answer with no box open, or after a stop, does nothing.
    if (!reporting_ || stopped_) return {};
    reporting_ = false;
    // closing_ is never cleared, because once the web view is gone no reload can follow.
    return {closing_ ? Step::close : Step::reload, {}, std::nullopt};
}

}  // namespace brivo::host
