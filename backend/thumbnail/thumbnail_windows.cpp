/*
 * Makes a Shell thumbnail for a file and returns it as a PNG data URL. The path is normalised to
 * backslash form and parsed into a Shell item. The item's image factory yields an `HBITMAP`, which
 * `encode_png` writes through WIC into a memory stream. `read_stream` then copies the stream into
 * a string of bounded size. A path the Shell cannot parse, or one it gives no image for, is a
 * success holding nothing. Any failing encoding step becomes "<step>: <reason>" through
 * `step_error`, which consumes the thread's COM error information.
 */
#include "thumbnail/thumbnail_windows.hpp"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wincodec.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/platform.hpp"
#include "thumbnail/thumbnail.hpp"

namespace brivo::thumbnail {

namespace windows {

namespace {

using platform::ComRef;

// Passed with `SIIGBF_BIGGERSIZEOK`, so the Shell may answer with a larger picture.
constexpr SIZE kRequestedSize{320, 180};

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Returns everything up to the next separator and leaves `rest` starting at that separator, or
// empty.
std::string_view take_segment(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view segment = rest.substr(0, end);
    rest.remove_prefix(end);
    return segment;
}

// The length of a leading drive, share or \\?\ prefix; 0 when there is none.
std::size_t prefix_length(std::string_view path) {
    // OR-ing with 0x20 folds ASCII capitals to lower case, so both "C:" and "c:" count as drives
    // of length 2.
    const auto is_drive = [](std::string_view text) {
        return text.size() >= 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z');
    };
    // Two leading separators start either a device or verbatim path, or a UNC share.
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::string_view rest = path.substr(2);
        if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && is_separator(rest[1])) {
            const bool verbatim = rest[0] == '?';
            rest.remove_prefix(2);
            std::string_view first = take_segment(rest);
            // For "\\?\UNC\srv\sh\a", each pass skips one separator and one segment, so the prefix
            // ends after "sh". For a form other than UNC, such as "\\?\C:\x", the prefix ends
            // after the first segment: "\\?\C:".
            if (verbatim && first == "UNC") {
                for (int part = 0; part < 2 && !rest.empty(); ++part) {
                    rest.remove_prefix(1);
                    take_segment(rest);
                }
            }
            return path.size() - rest.size();
        }
        std::string_view server = take_segment(rest);
        // A share needs both a server and a share name, so "\\srv" or "\\\x" get no prefix and are
        // treated as ordinary paths.
        if (server.empty() || rest.empty()) return 0;
        rest.remove_prefix(1);
        if (take_segment(rest).empty()) return 0;
        return path.size() - rest.size();
    }
    return is_drive(path) ? 2 : 0;
}

std::string hex_code(HRESULT code) {
    char text[16];
    // "0x", eight hex digits and the NUL fit in the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// Drops trailing whitespace so that a description can be followed directly by " (0x…)".
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The description in the thread's COM error information, taking it off the thread.
std::string take_error_description() {
    ComRef<IErrorInfo> info;
    // `GetErrorInfo` answers `S_FALSE` when the thread holds no information, which yields empty
    // text and lets `step_error` fall back to the system message.
    if (::GetErrorInfo(0, info.put()) != S_OK || !info) return {};
    BSTR description = nullptr;
    std::string text;
    if (SUCCEEDED(info->GetDescription(&description)) && description)
        text = trimmed(platform::to_utf8(std::wstring_view(description, ::SysStringLen(description))));
    ::SysFreeString(description);
    return text;
}

Failure<std::string> failure(std::string_view step, HRESULT code) { return Failure{step_error(step, code)}; }

}  // namespace

std::string step_error(std::string_view step, HRESULT code) {
    // The COM description comes first, then the system message for the code, then the bare code
    // when neither gives text.
    std::string description = take_error_description();
    if (description.empty()) description = platform::system_message(static_cast<std::uint32_t>(code)).value_or("");
    std::string reason = description.empty() ? hex_code(code) : description + " (" + hex_code(code) + ")";
    return std::string(step) + ": " + reason;
}

// Turns separators into backslashes, collapses runs of separators and drops "." segments other
// than a leading one. For example, "C:/a//./b/" becomes "C:\a\b", with the trailing separator gone
// and ".." left as written.
std::string normalize_path(std::string_view path) {
    const std::size_t prefix = prefix_length(path);
    std::string normalized;
    for (char c : path.substr(0, prefix)) normalized += is_separator(c) ? '\\' : c;
    std::string_view rest = path.substr(prefix);
    const bool rooted = !rest.empty() && is_separator(rest.front());
    if (rooted) normalized += '\\';
    bool first = true;
    while (!rest.empty()) {
        while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
        std::string_view segment = take_segment(rest);
        // A segment is empty only when separators ran to the end of the path.
        if (segment.empty()) continue;
        // A leading "." says "relative to here" and stays; inside the path it says nothing.
        if (segment == "." && !(first && prefix == 0 && !rooted)) continue;
        if (!first) normalized += '\\';
        normalized += segment;
        first = false;
    }
    return normalized;
}

Result<std::string, std::string> read_stream(IStream& stream, std::size_t capacity) {
    // The buffer is not zeroed, since only the filled part is copied out.
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t filled = 0;
    while (filled < capacity) {
        // Each read is capped at 2^30 bytes so the count fits in a `ULONG`.
        const ULONG wanted = static_cast<ULONG>(std::min<std::size_t>(capacity - filled, 1u << 30));
        ULONG got = 0;
        const HRESULT result = stream.Read(buffer.get() + filled, wanted, &got);
        if (FAILED(result)) return failure("Read", result);
        // Zero bytes read means the end of the stream.
        if (got == 0) break;
        filled += got;
    }
    if (filled == capacity) {
        // A full buffer may hold the whole picture or only its start: one more byte tells.
        char extra;
        ULONG got = 0;
        const HRESULT result = stream.Read(&extra, 1, &got);
        if (FAILED(result)) return failure("Read", result);
        if (got > 0) {
            // With the default 8 MiB, this reads "8 MiB (8388608 bytes)". The MiB figure is
            // rounded down for other capacities.
            return Failure{"Read: the encoded picture exceeds the read buffer of " + std::to_string(capacity >> 20) +
                           " MiB (" + std::to_string(capacity) + " bytes)"};
        }
    }
    return std::string(buffer.get(), filled);
}

Result<std::string, std::string> encode_png(platform::GdiObject bitmap) {
    ComRef<IWICImagingFactory> factory;
    HRESULT result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                        factory.put_void());
    if (FAILED(result)) return failure("CoCreateInstance", result);
    // A success code that hands back no object is reported as a failure with `S_OK`.
    if (!factory) return failure("CoCreateInstance", S_OK);

    ComRef<IWICBitmap> source;
    // `WICBitmapUseAlpha` keeps the alpha channel that the Shell's bitmap carries.
    result = factory->CreateBitmapFromHBITMAP(static_cast<HBITMAP>(bitmap.get()), nullptr, WICBitmapUseAlpha,
                                              source.put());
    // The imaging bitmap holds its own copy of the pixels.
    bitmap.reset();
    if (FAILED(result)) return failure("CreateBitmapFromHBITMAP", result);
    if (!source) return failure("CreateBitmapFromHBITMAP", S_OK);

    ComRef<IStream> stream;
    *stream.put() = ::SHCreateMemStream(nullptr, 0);
    // `SHCreateMemStream` gives no result code, only a null stream on failure, so the message is
    // plain text.
    if (!stream) return Failure{std::string("SHCreateMemStream failed")};

    ComRef<IWICBitmapEncoder> encoder;
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (FAILED(result)) return failure("CreateEncoder", result);
    if (!encoder) return failure("CreateEncoder", S_OK);
    result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (FAILED(result)) return failure("Initialize", result);

    ComRef<IWICBitmapFrameEncode> frame;
    result = encoder->CreateNewFrame(frame.put(), nullptr);
    if (FAILED(result)) return failure("CreateNewFrame", result);
    if (!frame) return Failure{std::string("CreateNewFrame returned no frame")};
    // Neither size nor pixel format is set: both come from the bitmap.
    if (result = frame->Initialize(nullptr); FAILED(result)) return failure("frame.Initialize", result);
    if (result = frame->WriteSource(source.get(), nullptr); FAILED(result)) return failure("WriteSource", result);
    // The frame must be committed before the encoder, and the encoder's commit finishes the PNG in
    // the stream.
    if (result = frame->Commit(); FAILED(result)) return failure("frame.Commit", result);
    if (result = encoder->Commit(); FAILED(result)) return failure("encoder.Commit", result);

    LARGE_INTEGER start{};
    // Encoding leaves the stream's position at its end, and `read_stream` reads from the current
    // position, so without this seek the result would be empty.
    if (result = stream->Seek(start, STREAM_SEEK_SET, nullptr); FAILED(result)) return failure("Seek", result);
    return read_stream(*stream.get());
}

}  // namespace windows

void prepare_worker_thread() {
    // Apartment-threaded, as the Shell's thumbnail providers expect. A thread already
    // initialised (in either mode) keeps what it has; COM stays up for the thread's life.
    (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

Thumbnail generate_video_thumbnail_windows(const std::string& file_path) {
    // COM is set up before anything else, even for a path rejected below.
    prepare_worker_thread();
    // The system reads a path only up to a NUL, that is as another path: it names nothing.
    if (has_nul(file_path)) return std::optional<std::string>();
    // Normalising first gives the Shell backslash separators, whatever the caller used.
    const std::wstring path = platform::to_utf16(windows::normalize_path(file_path));

    platform::ComRef<IShellItemImageFactory> factory;
    HRESULT result = ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItemImageFactory, factory.put_void());
    // A path the Shell cannot parse, or an item without an image factory, means no picture, not a
    // failure.
    if (FAILED(result) || !factory) return std::optional<std::string>();
    HBITMAP bitmap = nullptr;
    result = factory->GetImage(windows::kRequestedSize, SIIGBF_BIGGERSIZEOK, &bitmap);
    // The handle is owned at once, so the bitmap is deleted on every later return.
    platform::GdiObject owned(bitmap);
    // The Shell item's factory is released before the slower encoding step.
    factory.reset();
    if (FAILED(result) || !bitmap) return std::optional<std::string>();

    auto png = windows::encode_png(std::move(owned));
    // An encoding failure is passed on as its step text, unlike a missing picture, which is a
    // success holding nothing.
    if (!png) return Failure{std::move(png.error())};
    return std::optional<std::string>(png_data_url(png.value()));
}

}  // namespace brivo::thumbnail
