#include "host/gtk/schemes.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/core/app_config.hpp"
#include "host/core/embedded_ui.hpp"
#include "host/gtk/glib_ptr.hpp"
#include "host/gtk/media_stream.hpp"

namespace brivo::host::gtk {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The body is handed to WebKit without a copy: GBytes owns the string from here on.
GObjectPtr<GInputStream> stream_over(std::string body) {
    auto* owned = new std::string(std::move(body));
    GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
    return GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
}

void finish(WebKitURISchemeRequest* request, int status, GInputStream* body, gint64 length, const Headers& headers) {
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(body, length));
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

void finish_text(WebKitURISchemeRequest* request, int status, std::string body, Headers headers) {
    gint64 length = static_cast<gint64>(body.size());
    finish(request, status, stream_over(std::move(body)).get(), length, headers);
}

void serve_ui(WebKitURISchemeRequest* request, gpointer) {
    UiFileResponse response = serve_ui_file(webkit_uri_scheme_request_get_path(request));
    finish_text(request, response.status, std::move(response.body), std::move(response.headers));
}

// The path stays percent-encoded until the media service decodes it, so an encoded
// separator or dot segment cannot be resolved by URL parsing before the grant check.
std::string_view encoded_media_path(std::string_view uri) {
    const std::string prefix = std::string(kMediaOrigin) + "/";
    if (!uri.starts_with(prefix)) return {};
    uri.remove_prefix(prefix.size());
    return uri.substr(0, uri.find_first_of("?#"));
}

// Opening and checking the file is quick and happens here, on the UI thread; the bytes are
// read later, by the stream, off it.
void serve_media(WebKitURISchemeRequest* request, gpointer data) {
    const auto* core = static_cast<const HostCore*>(data);
    std::optional<std::string_view> range, if_range;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        if (const char* value = soup_message_headers_get_one(headers, "Range")) range = value;
        if (const char* value = soup_message_headers_get_one(headers, "If-Range")) if_range = value;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    MediaResponse response = core->serve_media(MediaRequest{
        .method = method ? method : "GET",
        .encoded_path = encoded_media_path(webkit_uri_scheme_request_get_uri(request)),
        .range = range,
        .if_range = if_range,
    });
    // The page's origin differs from the media origin; fetch() and canvas reads of
    // media need this, plain <img> loads do not.
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kUiOrigin));
    if (response.file) {
        auto body = media_stream(response.file, response.offset, response.length);
        finish(request, response.status, body.get(), static_cast<gint64>(response.length), response.headers);
    } else {
        finish_text(request, response.status, std::move(response.body), std::move(response.headers));
    }
}

}  // namespace

std::string entry_uri() { return std::string(kUiOrigin) + "/" + std::string(kEntryDocument); }

void register_schemes(WebKitWebContext* context, const HostCore& core) {
    const std::string ui_scheme(kUiScheme);
    const std::string media_scheme(kMediaScheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const std::string& scheme : {ui_scheme, media_scheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
    webkit_web_context_register_uri_scheme(context, ui_scheme.c_str(), serve_ui, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(context, media_scheme.c_str(), serve_media, const_cast<HostCore*>(&core),
                                           nullptr);
}

}  // namespace brivo::host::gtk
