#pragma once

// The Windows host's transport for files: the web view asks for everything under our
// origin through its web-resource-requested event, and gets the UI's files from the core
// and media (under kMediaPrefix) from the core's media service.

#include "host/win32/webview2.hpp"
// windows.h names MessageBox as a macro; ours is a type.
#undef MessageBox

#include "host/core/host_core.hpp"

namespace brivo::host::win32 {

// Answers one request; a request for another origin is left to the web view. UI thread.
void serve_web_resource(const HostCore& core, wv2::ICoreWebView2Environment& environment,
                        wv2::ICoreWebView2WebResourceRequestedEventArgs& args);

}  // namespace brivo::host::win32
