// The desktop application exactly as shipped, plus the paint probe.

#include "host/gtk/app.hpp"
#include "host/gtk/main_window.hpp"
#include "paint_probe.hpp"

int main() {
    return brivo::host::gtk::run_app({
        .allow_automation = false,
        .before_load =
            [](brivo::host::gtk::MainWindow& window) {
                brivo::bench::add_paint_probe(webkit_web_view_get_user_content_manager(window.view()));
            },
        .start_play_root = {},
    });
}
