#include "host/gtk/schemes.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/gtk/glib_ptr.hpp"
#include "host/gtk/ui_thread.hpp"

namespace brivo::host::gtk {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Services {
    const standin::MediaService& media;
    commands::WorkerPool& workers;
};

// The body is handed to WebKit without a copy: GBytes owns the string from here on.
GObjectPtr<GInputStream> stream_over(std::string body) {
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    return stream;
}

void finish(WebKitURISchemeRequest* request, int status, std::string body, const Headers& headers) {
    gint64 length = static_cast<gint64>(body.size());
    auto stream = stream_over(std::move(body));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);

    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        soup_message_headers_replace(soup_headers, name.c_str(), value.c_str());
        // WebKit takes the MIME type from here rather than from the headers.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        }
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_ui_file(WebKitURISchemeRequest* request, gpointer) {
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    if (path.starts_with('/')) path.remove_prefix(1);
    auto file = standin::find_ui_file(path);
    if (!file) {
        finish(request, 404, {}, {{"Content-Type", "text/plain; charset=utf-8"}});
        return;
    }
    finish(request, 200, std::move(file->body), {{"Content-Type", file->content_type}});
}

// The path stays percent-encoded until the media service decodes it, so an encoded
// separator or dot segment cannot be resolved by URL parsing before the grant check.
std::string encoded_media_path(const char* uri) {
    std::string_view rest(uri);
    if (!rest.starts_with(kMediaPrefix)) return {};
    rest.remove_prefix(std::string_view(kMediaPrefix).size());
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

void serve_media(WebKitURISchemeRequest* request, gpointer data) {
    auto* services = static_cast<Services*>(data);
    std::optional<std::string> range;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        if (const char* value = soup_message_headers_get_one(headers, "Range")) range = value;
    }
    auto pending = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
        GObjectPtr<WebKitURISchemeRequest>::ref(request));
    std::string path = encoded_media_path(webkit_uri_scheme_request_get_uri(request));
    services->workers.submit([services, pending, path = std::move(path), range = std::move(range)]() mutable {
        auto response = services->media.serve(path, range);
        // The page's origin differs from the media origin; fetch() and canvas reads of
        // media need this, plain <img> loads do not.
        response.headers.emplace_back("Access-Control-Allow-Origin", kUiOrigin);
        // The request is released on the UI thread only: the worker gives up its share.
        post_to_ui([pending = std::move(pending), response = std::move(response)]() mutable {
            finish(pending->get(), response.status, std::move(response.body), response.headers);
        });
    });
}

}  // namespace

void register_schemes(WebKitWebContext* context, const standin::MediaService& media, commands::WorkerPool& workers) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const char* scheme : {kUiScheme, kMediaScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(context, kUiScheme, serve_ui_file, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(context, kMediaScheme, serve_media, new Services{media, workers},
                                           [](gpointer data) { delete static_cast<Services*>(data); });
}

}  // namespace brivo::host::gtk
