/*
 * Replays scripted event sequences against a fresh PageLifecycle and compares the decisions,
 * rendered by describe() as short words, with the expected list for each case. Times are whole
 * seconds from the clock's epoch, so only their differences matter to the short-life rule. A
 * single table-driven test covers loading, failures, reports, the crash loop and web-view loss.
 */
#include "host/core/page_lifecycle.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/host_texts.hpp"

namespace brivo::host {
namespace {

using Step = PageLifecycle::Step;

// One scripted input. The event kind picks which lifecycle method the loop calls.
struct Event {
    enum Kind { loaded, load_failed, page_ended, browser_ended, answered } kind;
    // Ignored by load_failed, browser_ended and answered, which take no time.
    int at_seconds = 0;  // for loaded and page_ended
};

// The helpers keep case tables short: loaded(0) is a load at second 0, and ended(5) is a page end
// five seconds later.
Event loaded(int at) { return {Event::loaded, at}; }
Event ended(int at) { return {Event::page_ended, at}; }
// Fixed events need no time, so they are constants with at_seconds left at zero.
constexpr Event kLoadFailed{Event::load_failed};
constexpr Event kBrowserEnded{Event::browser_ended};
constexpr Event kAnswered{Event::answered};

// A decision in a word or two, with the full text where it is one the author reads.
std::string describe(const PageLifecycle::Decision& decision) {
    // carry_on renders as "-", so a case can list exactly one entry for every event it sends.
    switch (decision.step) {
        case Step::carry_on:
            return "-";
        case Step::stop:
            return "stop: " + decision.cause;
        case Step::reload:
            return "reload";
        case Step::close:
            return "close";
        case Step::report:
            // Any report whose box lacks the page-ended title, the error kind or the plain OK
            // buttons collapses to one failure text, whatever its message.
            if (!decision.box || decision.box->title != std::string(kPageEndedTitle) ||
                decision.box->kind != MessageBox::Kind::error || decision.box->buttons != MessageBox::Buttons::ok) {
                return "report in a box of the wrong kind";
            }
            // The two expected texts map to readable phrases. Any other text is shown in full, so
            // a mismatch reveals it.
            if (decision.box->text == kPageEndedText) return "report, then start again";
            if (decision.box->text == kPageEndedClosingText) return "report, then close";
            return "report: " + decision.box->text;
    }
    // Gives a result for a step value outside the enumerators.
    return "?";
}

// Each case feeds its events in order into its own lifecycle and expects one rendered decision per
// event.
TEST(PageLifecycle, DecidesEachEventOfThePagesLife) {
    // The expected crash-loop text for a limit of 3 and a short life of 60 seconds, matching the
    // lifecycle's own constants.
    const std::string loop = "stop: the web content process ended 3 times in a row, each time within 60 seconds of "
                             "the page's start";
    const std::string while_starting = "stop: the web content process ended while starting";
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> decisions;
    };
    // In the third-short-life case, ended(3010) follows a reload that never reported a load, so it
    // counts as short and gives the third short life. The 2995 seconds between ended(5) and
    // loaded(3000) are the author reading the box, and they do not count.
    const Case cases[] = {
        {"a page that loads runs", {loaded(0)}, {"-"}},
        {"a first load that fails stops the host, and nothing happens after",
         {kLoadFailed, loaded(1), ended(2), kAnswered},
         {"stop: no page", "-", "-", "-"}},
        {"a page that ends before it loaded stops the host", {ended(1)}, {while_starting}},
        {"a web view that ends before the page loaded stops the host", {kBrowserEnded}, {while_starting}},
        {"a load that fails once the page has run is left alone", {loaded(0), kLoadFailed}, {"-", "-"}},
        {"a page that ends after its start is reported, and the answer reloads it",
         {loaded(0), ended(100), kAnswered, loaded(200)},
         {"-", "report, then start again", "reload", "-"}},
        {"an end while the box is open is not reported twice",
         {loaded(0), ended(100), ended(101), kAnswered, kAnswered},
         {"-", "report, then start again", "-", "reload", "-"}},
        {"the third short life in a row stops the host, however long the author read the box",
         {loaded(0), ended(5), kAnswered, loaded(3000), ended(3005), kAnswered, ended(3010), kAnswered},
         {"-", "report, then start again", "reload", "-", "report, then start again", "reload", loop, "-"}},
        {"a page that lived a minute or longer starts the count afresh",
         {loaded(0), ended(5), kAnswered, loaded(10), ended(70), kAnswered, loaded(80), ended(81), kAnswered,
          loaded(90), ended(91)},
         {"-", "report, then start again", "reload", "-", "report, then start again", "reload", "-",
          "report, then start again", "reload", "-", "report, then start again"}},
        {"a web view that ends after the start is reported, and the answer closes the window",
         {loaded(0), kBrowserEnded, kAnswered},
         {"-", "report, then close", "close"}},
        {"a web view that ends while the page's box is open closes the window with that box's answer",
         {loaded(0), ended(5), kBrowserEnded, kAnswered},
         {"-", "report, then start again", "-", "close"}},
        {"an answer without a box does nothing", {loaded(0), kAnswered}, {"-", "-"}},
    };
    // A fresh lifecycle per case keeps flags and the short-life count from carrying over between
    // cases.
    for (const Case& c : cases) {
        // The process name appears in the expected stop texts above, so it must match them.
        PageLifecycle page("web content process");
        std::vector<std::string> decisions;
        for (const Event& event : c.events) {
            // Every event gets a time_point, even those that do not use it.
            const auto at = PageLifecycle::Clock::time_point{} + std::chrono::seconds(event.at_seconds);
            switch (event.kind) {
                case Event::loaded:
                    decisions.push_back(describe(page.loaded(at)));
                    break;
                case Event::load_failed:
                    // The cause "no page" passes through unchanged, which gives the expected
                    // "stop: no page".
                    decisions.push_back(describe(page.load_failed("no page")));
                    break;
                case Event::page_ended:
                    decisions.push_back(describe(page.page_ended(at)));
                    break;
                case Event::browser_ended:
                    decisions.push_back(describe(page.browser_ended()));
                    break;
                case Event::answered:
                    decisions.push_back(describe(page.answered()));
                    break;
            }
        }
        // Comparing whole vectors catches both a wrong decision and a missing or extra one. The
        // case name labels the failure.
        EXPECT_EQ(decisions, c.decisions) << c.name;
    }
}

}  // namespace
}  // namespace brivo::host
