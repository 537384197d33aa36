/*
 * Turns the Shell's thumbnail of a path into a PNG data URL. shell_thumbnail gets an HBITMAP from
 * IShellItemImageFactory, and encode_png gives it to WIC's PNG encoder, which writes into a memory
 * stream. read_stream then copies that stream into a string, bounded by a fixed buffer, and
 * png_data_url wraps the bytes. Each failed encoding step returns "step: reason" text built by
 * step_error, which takes the thread's COM error information. A path that names nothing gives an
 * empty optional, not a failure.
 */
#include "media/windows/thumbnail.hpp"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <wincodec.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/data_url.hpp"
#include "platform/platform.hpp"

namespace brivo::media::windows {

namespace {

using platform::ComRef;

// Requested with SIIGBF_BIGGERSIZEOK, so the Shell may return a larger bitmap, which is then
// encoded at the size it comes in.
constexpr SIZE kRequestedSize{320, 180};

// Eight uppercase hex digits, e.g. E_FAIL as "0x80004005"; 16 bytes hold those ten characters plus
// the terminator.
std::string hex_code(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// Drops trailing whitespace, such as the CR LF that descriptions and system messages end with, so
// the error text stays on one line.
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The description in the thread's COM error information, taking it off the thread.
std::string take_error_description() {
    ComRef<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE when the thread holds no error information. Fetching it also
    // clears it from the thread, so a later failure cannot pick up this description.
    if (::GetErrorInfo(0, info.put()) != S_OK || !info) return {};
    BSTR raw = nullptr;
    const HRESULT result = info->GetDescription(&raw);
    // Wrapped before the result is checked, so BstrText holds the string on each return below.
    const platform::BstrText description(raw);
    if (FAILED(result) || !description) return {};
    return trimmed(platform::to_utf8(std::wstring_view(description.get(), ::SysStringLen(description.get()))));
}

// Builds the step text straight away, while the thread's error information still belongs to the
// call that just failed.
Failure<std::string> failure(std::string_view step, HRESULT code) { return Failure{step_error(step, code)}; }

}  // namespace

std::string step_error(std::string_view step, HRESULT code) {
    std::string description = take_error_description();
    // Without a COM description the system message table is tried. A code that neither knows
    // leaves only the hex code.
    if (description.empty()) description = platform::system_message(static_cast<std::uint32_t>(code)).value_or("");
    std::string reason = description.empty() ? hex_code(code) : description + " (" + hex_code(code) + ")";
    return std::string(step) + ": " + reason;
}

Result<std::string, std::string> read_stream(IStream& stream, std::size_t capacity) {
    // The buffer is left uninitialised; only the first `filled` bytes are ever copied out of it.
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t filled = 0;
    while (filled < capacity) {
        // Read takes a ULONG count, so each request is capped at 1 GiB. For the 8 MiB default, the
        // first request asks for all 8388608 bytes at once.
        const ULONG wanted = static_cast<ULONG>(std::min<std::size_t>(capacity - filled, 1u << 30));
        ULONG got = 0;
        const HRESULT result = stream.Read(buffer.get() + filled, wanted, &got);
        if (FAILED(result)) return failure("Read", result);
        // A successful read of 0 bytes ends the stream. An S_FALSE read that returns some bytes is
        // only a short read, and the loop goes on.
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
            // capacity >> 20 gives whole MiB: 8 for the default 8388608 bytes.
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
    // A call that succeeds but returns no object is reported under its step with code 0, since
    // there is no failing code to give.
    if (!factory) return failure("CoCreateInstance", S_OK);

    ComRef<IWICBitmap> source;
    result = factory->CreateBitmapFromHBITMAP(static_cast<HBITMAP>(bitmap.get()), nullptr, WICBitmapUseAlpha,
                                              source.put());
    // The imaging bitmap holds its own copy of the pixels.
    bitmap.reset();
    if (FAILED(result)) return failure("CreateBitmapFromHBITMAP", result);
    if (!source) return failure("CreateBitmapFromHBITMAP", S_OK);

    ComRef<IStream> stream;
    *stream.put() = ::SHCreateMemStream(nullptr, 0);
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
    if (result = frame->Commit(); FAILED(result)) return failure("frame.Commit", result);
    // The frame is committed first and the encoder second; only after both does the stream hold a
    // finished PNG.
    if (result = encoder->Commit(); FAILED(result)) return failure("encoder.Commit", result);

    LARGE_INTEGER start{};
    // Writing leaves the stream positioned after its last byte, and read_stream reads from the
    // current position. Without this seek the result would be empty.
    if (result = stream->Seek(start, STREAM_SEEK_SET, nullptr); FAILED(result)) return failure("Seek", result);
    return read_stream(*stream.get());
}

Thumbnail shell_thumbnail(const std::string& file_path) {
    // Runs before any return, so the thread's COM is set up even for a path that is turned down.
    platform::ComApartment::enter_for_thread_life();
    // The system reads a path only up to a NUL, that is as another path: it names nothing.
    if (has_nul(file_path)) return std::optional<std::string>();
    const std::wstring path = platform::to_utf16(platform::shell_path(file_path));

    platform::ComRef<IShellItemImageFactory> factory;
    HRESULT result = ::SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItemImageFactory, factory.put_void());
    // A path the Shell cannot parse, or that names no file, is not an error: the answer is an
    // empty optional rather than a Failure.
    if (FAILED(result) || !factory) return std::optional<std::string>();
    HBITMAP bitmap = nullptr;
    result = factory->GetImage(kRequestedSize, SIIGBF_BIGGERSIZEOK, &bitmap);
    // Wrapped at once, so any bitmap GetImage handed back is owned on every return below.
    platform::GdiObject owned(bitmap);
    // The Shell item is released before encoding, which needs only the bitmap.
    factory.reset();
    if (FAILED(result) || !bitmap) return std::optional<std::string>();

    auto png = encode_png(std::move(owned));
    // Only encoding can end in a Failure, and its step text is passed on unchanged.
    if (!png) return Failure{std::move(png.error())};
    return std::optional<std::string>(png_data_url(png.value()));
}

}  // namespace brivo::media::windows
