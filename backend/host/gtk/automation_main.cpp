#include "host/gtk/app.hpp"

// The same application with WebDriver allowed to drive it. WebKitWebDriver starts this
// program with arguments of its own; none of them change anything here.
int main() { return brivo::host::gtk::run_app({.allow_automation = true, .before_load = {}}); }
