/*
 * Answers the web view's requests under our origin. serve_web_resource reads the URI, the method
 * and the Range and If-Range headers, then strips the origin and any query or fragment. Paths
 * under kMediaPrefix go to the core's media service and all others go to serve_ui_file. Either
 * result becomes a status, a CRLF header block and an IStream body, from which the environment
 * builds the response handed back through the event arguments.
 */
#include "host/win32/web_resources.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/embedded_ui.hpp"
#include "host/win32/com.hpp"
#include "host/win32/slice_stream.hpp"
#include "host/win32/web_origin.hpp"
#include "platform/windows.hpp"

namespace brivo::host::win32 {

namespace {

using namespace wv2;

// Statuses outside this list get the 500 phrase, so a new status from the core needs its own case
// here to get a matching phrase.
const wchar_t* reason_phrase(int status) {
    switch (status) {
        case 200:
            return L"OK";
        case 206:
            return L"Partial Content";
        case 403:
            return L"Forbidden";
        case 404:
            return L"Not Found";
        case 405:
            return L"Method Not Allowed";
        case 416:
            return L"Range Not Satisfiable";
        default:
            return L"Internal Server Error";
    }
}

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, const wchar_t* name) {
    BOOL present = FALSE;
    // A missing header and a failed lookup both give nullopt, so the media service sees no Range
    // in either case.
    if (FAILED(headers->Contains(name, &present)) || !present) return std::nullopt;
    LPWSTR raw = nullptr;
    if (FAILED(headers->GetHeader(name, &raw))) return std::nullopt;
    return take_text(raw);
}

}  // namespace

void serve_web_resource(const HostCore& core, ICoreWebView2Environment& environment,
                        ICoreWebView2WebResourceRequestedEventArgs& args) {
    platform::ComRef<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args.get_Request(request.put())) || !request) return;
    LPWSTR raw = nullptr;
    const std::string uri = SUCCEEDED(request->get_Uri(&raw)) ? take_text(raw) : std::string();
    raw = nullptr;
    std::string method = SUCCEEDED(request->get_Method(&raw)) ? take_text(raw) : std::string();
    // A method that cannot be read is treated as GET.
    if (method.empty()) method = "GET";
    // Returning without put_Response leaves the request to the web view's own handling.
    if (!is_our_page(uri)) return;

    std::optional<std::string> range, if_range;
    platform::ComRef<ICoreWebView2HttpRequestHeaders> headers;
    if (SUCCEEDED(request->get_Headers(headers.put())) && headers) {
        range = header(headers.get(), L"Range");
        if_range = header(headers.get(), L"If-Range");
    }

    std::string_view path(uri);
    path.remove_prefix(kWebOrigin.size() + 1);
    path = path.substr(0, path.find_first_of("?#"));

    int status;
    std::vector<std::pair<std::string, std::string>> response_headers;
    platform::ComRef<IStream> body;
    if (path.starts_with(kMediaPrefix)) {
        // The path stays percent-encoded until the media service decodes it, so an
        // encoded separator or dot segment reaches the grant check as it was sent.
        path.remove_prefix(kMediaPrefix.size());
        MediaResponse media = core.serve_media(MediaRequest{
            .method = method,
            .encoded_path = path,
            .range = range ? std::optional<std::string_view>(*range) : std::nullopt,
            .if_range = if_range ? std::optional<std::string_view>(*if_range) : std::nullopt,
        });
        status = media.status;
        response_headers = std::move(media.headers);
        // A file-backed answer streams only length bytes from offset, as a range reply needs;
        // other answers carry their bytes in memory.
        body = media.file ? slice_stream(media.file, media.offset, media.length) : memory_stream(std::move(media.body));
    } else {
        UiFileResponse file = serve_ui_file(path);
        status = file.status;
        response_headers = std::move(file.headers);
        body = memory_stream(std::move(file.body));
    }
    std::string header_text;
    for (const auto& [name, value] : response_headers) header_text += name + ": " + value + "\r\n";
    platform::ComRef<ICoreWebView2WebResourceResponse> response;
    HRESULT made = environment.CreateWebResourceResponse(body.get(), status, reason_phrase(status),
                                                         platform::to_utf16(header_text).c_str(), response.put());
    // If the response cannot be made, none is set and the web view handles the request itself.
    if (SUCCEEDED(made) && response) args.put_Response(response.get());
}

}  // namespace brivo::host::win32
