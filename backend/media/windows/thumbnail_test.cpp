/*
 * Tests the Shell thumbnail pieces both one by one and together. step_error is tried against a
 * made-up COM error, encode_png against synthetic DIB sections that are decoded back through WIC,
 * and read_stream against memory streams and a trickling stream. shell_thumbnail is tried against
 * a temporary folder holding one file. ComThread enters COM on the test thread before each test;
 * ThumbnailCall adds the folder and removes it afterwards. The last tests check concurrent calls,
 * that a thousand calls leave no handle or GDI object behind, and that system_media_reader answers
 * on a thread without COM of its own.
 */
#include "media/windows/thumbnail.hpp"

#include <gtest/gtest.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <regex>
#include <thread>

#include "common/testing/test_folder.hpp"
#include "platform/platform.hpp"

namespace brivo::media::windows {
namespace {

namespace fs = std::filesystem;
using platform::ComRef;
using platform::GdiObject;

// The prefix that every picture answer must start with.
constexpr std::string_view kDataUrlStart = "data:image/png;base64,";

class ComThread : public ::testing::Test {
protected:
    // Each fixture test runs on a thread where COM has been entered first, as the WIC factory and
    // the Shell calls need.
    void SetUp() override { platform::ComApartment::enter_for_thread_life(); }
};

// --- error texts -------------------------------------------------------------------------

TEST_F(ComThread, StepErrorsPreferTheComDescriptionThenTheSystemTextThenTheCode) {
    ComRef<ICreateErrorInfo> created;
    ASSERT_EQ(::CreateErrorInfo(created.put()), S_OK);
    created->SetDescription(const_cast<LPOLESTR>(L"The codec gave up \u00E0 mi-chemin.\r\n"));
    ComRef<IErrorInfo> info;
    ASSERT_EQ(created->QueryInterface(IID_IErrorInfo, info.put_void()), S_OK);
    // Leaves the error information on this thread, as a failing COM call would, for step_error to
    // take.
    ASSERT_EQ(::SetErrorInfo(0, info.get()), S_OK);
    // The description loses its trailing CR LF and is converted to UTF-8, where the accented
    // letter takes two bytes.
    EXPECT_EQ(step_error("WriteSource", E_FAIL), "WriteSource: The codec gave up \xC3\xA0 mi-chemin. (0x80004005)");

    // Taken by the first error: the next one falls back to the system's text.
    const auto message = platform::system_message(static_cast<std::uint32_t>(E_INVALIDARG));
    ASSERT_TRUE(message);
    // The system text for E_INVALIDARG comes back with no line break, so it is compared exactly as
    // it stands.
    EXPECT_EQ(step_error("Initialize", E_INVALIDARG), "Initialize: " + *message + " (0x80070057)");
    EXPECT_EQ(message->find_first_of("\r\n"), std::string::npos);

    // A code that no message table knows is given alone.
    EXPECT_EQ(step_error("Read", static_cast<HRESULT>(0x8FFF1234)), "Read: 0x8FFF1234");
}

// --- encoding ----------------------------------------------------------------------------

struct Decoded {
    // Set from the PNG's own size; bgra then holds width × height × 4 bytes.
    UINT width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

// Reads a PNG back through WIC's own decoder.
Decoded decode_png(const std::string& png) {
    Decoded decoded;
    ComRef<IWICImagingFactory> factory;
    EXPECT_EQ(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 factory.put_void()),
              S_OK);
    ComRef<IStream> stream;
    *stream.put() = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    // Whatever the PNG's pixel format, the converter gives 32-bit BGRA, so every pixel has its
    // blue byte at offset 0 and its alpha at offset 3.
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&decoded.width, &decoded.height)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom))) {
        ADD_FAILURE() << "not a PNG that WIC can read";
        return decoded;
    }
    // Widened before multiplying; 1920 × 1080 × 4 gives 8294400 bytes.
    decoded.bgra.resize(std::size_t{decoded.width} * decoded.height * 4);
    // The stride is width × 4, since the rows are copied packed, with no padding between them.
    EXPECT_EQ(converter->CopyPixels(nullptr, decoded.width * 4, static_cast<UINT>(decoded.bgra.size()), decoded.bgra.data()),
              S_OK);
    return decoded;
}

// A 32-bit top-down bitmap as the Shell hands them over: pixel (x, y) is
// B = x, G = y, R = 0x80, A = 0x40 + (x + y) % 0x80, so alpha varies across the picture.
HBITMAP make_bitmap(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row y starts y × width × 4 bytes into the
    // pixels, in the order the decoder gives rows back.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // `bits` receives the DIB section's pixel memory, which the loop below fills.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = pixels + (std::size_t(y) * width + x) * 4;
            // Blue is x cut to one byte, so in the 1920-wide picture it repeats every 256 columns.
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = 0x80;
            // Alpha runs from 0x40 to 0xBF and is never fully opaque. At (1919, 1079) it is 0x40 +
            // 2998 % 128 = 0x40 + 54 = 118.
            pixel[3] = static_cast<std::uint8_t>(0x40 + (x + y) % 0x80);
        }
    }
    return bitmap;
}

TEST_F(ComThread, EncodesTheBitmapAtItsOwnSizeWithAlphaAndDeletesIt) {
    for (auto [width, height] : {std::pair{1, 1}, std::pair{320, 180}, std::pair{1920, 1080}}) {
        HBITMAP bitmap = make_bitmap(width, height);
        ASSERT_NE(bitmap, nullptr);
        auto png = encode_png(GdiObject(bitmap));
        ASSERT_TRUE(png) << png.error();
        // GetObjectType answers 0 for a handle that no longer names a GDI object, so this shows
        // encode_png deleted the bitmap even on success.
        EXPECT_EQ(::GetObjectType(bitmap), 0u) << "the bitmap outlived the call";
        // The eight-byte PNG signature.
        ASSERT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));

        const Decoded decoded = decode_png(png.value());
        EXPECT_EQ(decoded.width, UINT(width));
        EXPECT_EQ(decoded.height, UINT(height));
        // Two corners and an inner pixel; for the 1 × 1 picture all three are (0, 0).
        for (auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, height - 1}, std::pair{width / 2, height / 3}}) {
            const std::uint8_t* pixel = decoded.bgra.data() + (std::size_t(y) * width + x) * 4;
            // Alpha read back unchanged shows the encoder kept the channel; the blue check below
            // confirms the colour bytes.
            EXPECT_EQ(pixel[3], 0x40 + (x + y) % 0x80) << width << "x" << height << " alpha at " << x << "," << y;
            EXPECT_EQ(pixel[0], std::uint8_t(x));
        }
    }
}

TEST_F(ComThread, ABitmapThatCannotBeReadFailsItsStep) {
    // A null bitmap fails at CreateBitmapFromHBITMAP, the first step that uses it.
    auto invalid = encode_png(GdiObject(nullptr));
    ASSERT_FALSE(invalid);
    // The pattern accepts both forms step_error can give: a description followed by the code in
    // brackets, or the code alone.
    EXPECT_TRUE(std::regex_match(invalid.error(), std::regex(R"(CreateBitmapFromHBITMAP: (.+ \()?0x[0-9A-F]{8}\)?)")))
        << invalid.error();
}

// --- reading the stream ------------------------------------------------------------------

ComRef<IStream> memory_stream(std::size_t size) {
    // Every byte is 'p'; only the length matters to these cases.
    std::string bytes(size, 'p');
    ComRef<IStream> stream;
    *stream.put() = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    return stream;
}

TEST_F(ComThread, ReadsUpToEightMebibytesAndRefusesMoreRatherThanCutThePicture) {
    // Exactly the buffer's size: the extra one-byte read finds nothing, so the whole stream comes
    // back.
    auto exact = memory_stream(kReadBufferSize);
    auto whole = read_stream(*exact.get());
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->size(), kReadBufferSize);

    // One byte more: the buffer fills, the extra read returns a byte, and the read is refused.
    auto over = memory_stream(kReadBufferSize + 1);
    auto refused = read_stream(*over.get());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Read: the encoded picture exceeds the read buffer of 8 MiB (8388608 bytes)");

    auto empty = memory_stream(0);
    // An empty stream is not a failure: the first read returns 0 bytes and the answer is an empty
    // string.
    EXPECT_EQ(read_stream(*empty.get()).value(), "");
}

// A stream that hands out its bytes a few at a time and can be told to fail.
class TrickleStream : public IStream {
public:
    TrickleStream(std::string bytes, HRESULT fail_with) : bytes_(std::move(bytes)), fail_with_(fail_with) {}

    // Hands out at most 3 bytes per call and answers S_FALSE whenever it gives fewer than were
    // asked for.
    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* got) override {
        // Fails only after the first read, so the failure lands in the middle of read_stream's
        // loop, after some bytes were already taken.
        if (FAILED(fail_with_) && position_ > 0) return fail_with_;
        const ULONG count = static_cast<ULONG>(std::min<std::size_t>({wanted, 3, bytes_.size() - position_}));
        std::memcpy(into, bytes_.data() + position_, count);
        position_ += count;
        *got = count;
        return count < wanted ? S_FALSE : S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::string bytes_;
    HRESULT fail_with_;
    std::size_t position_ = 0;
};

TEST_F(ComThread, ShortReadsAreNoFailureButAFailingReadIs) {
    // 34 bytes arrive 3 at a time: eleven reads of 3, one of 1, and then a read of 0 that ends the
    // loop.
    TrickleStream trickle("a picture of eleven bytes and more", S_OK);
    EXPECT_EQ(read_stream(trickle).value(), "a picture of eleven bytes and more");

    TrickleStream broken("abcdefgh", STG_E_ACCESSDENIED);
    auto failed = read_stream(broken);
    ASSERT_FALSE(failed);
    // The first read takes "abc" and the second fails; the error must match exactly what
    // step_error builds for that code.
    EXPECT_EQ(failed.error(), step_error("Read", STG_E_ACCESSDENIED));
    EXPECT_EQ(failed.error().rfind("Read: ", 0), 0u);
}

// --- the whole call, under whatever Shell there is -------------------------------------

class ThumbnailCall : public ComThread {
protected:
    void SetUp() override {
        ComThread::SetUp();
        folder = test_support::fresh_test_folder("brivo-thumbnail");
        fs::create_directories(folder / "lobby" / "videos");
        video = (folder / "lobby" / "videos" / "intro.mp4").string();
        // 4096 zero bytes under a video's name are not a real video, so the tests below expect
        // some PNG picture, not a particular one.
        std::ofstream(video, std::ios::binary) << std::string(4096, '\0');
    }
    void TearDown() override { test_support::remove_test_folder(folder); }

    // Turns a Thumbnail's three outcomes into comparable text: the error, "null" for no picture,
    // or the first 40 characters of the URL.
    static std::string answer_text(const Thumbnail& answer) {
        if (!answer) return "error " + answer.error();
        return answer.value() ? answer.value()->substr(0, 40) + "…" : "null";
    }

    fs::path folder;
    std::string video;
};

TEST_F(ThumbnailCall, AnExistingFileGivesAPngDataUrlAndAMissingOneNothing) {
    auto existing = shell_thumbnail(video);
    ASSERT_TRUE(existing) << existing.error();
    ASSERT_TRUE(existing.value());
    const std::string& url = *existing.value();
    EXPECT_EQ(url.rfind(kDataUrlStart, 0), 0u);
    // Base64 of the PNG signature.
    EXPECT_EQ(url.substr(kDataUrlStart.size(), 11), "iVBORw0KGgo");
    EXPECT_EQ(url.find_first_of("\r\n"), std::string::npos);

    // Forward slashes, a doubled slash and a "." segment still name the same file, so the answer
    // must be the same.
    std::string mixed = (folder / "lobby").string() + "/videos//./intro.mp4";
    EXPECT_EQ(answer_text(shell_thumbnail(mixed)), answer_text(existing));
    EXPECT_EQ(shell_thumbnail(mixed).value(), existing.value());

    // A file that does not exist gives an empty optional, not a Failure.
    auto missing = shell_thumbnail((folder / "lobby" / "videos" / "gone.mp4").string());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.value(), std::nullopt);
}

TEST_F(ThumbnailCall, BadPathsAnswerNothingAndNeverAnError) {
    const std::string nothing = "null";
    const struct {
        const char* what;
        std::string path;
        bool may_have_picture;
    } cases[] = {
        {"invalid UTF-8", (folder / "lobby").string() + "\\videos\\\xFF\xFE.mp4", false},
        {"a NUL byte", video + std::string(1, '\0') + ".txt", false},
        {"40,000 characters", "C:\\" + std::string(40'000, 'a') + ".mp4", false},
        // The Shell reads an empty path as the desktop.
        {"empty", "", true},
        {"missing drive", "Q:\\plays\\intro.mp4", false},
        {"UNC share that does not exist", "\\\\nohost.invalid\\share\\intro.mp4", false},
        {"extended-length prefix", "\\\\?\\" + video, true},
        {"a folder", (folder / "lobby" / "videos").string(), true},
    };
    // Every case must come back without a Failure. Cases marked may_have_picture name something
    // the Shell can draw (the desktop, the file, a folder), so for them only the prefix of any
    // picture is checked.
    for (const auto& test : cases) {
        auto answer = shell_thumbnail(test.path);
        ASSERT_TRUE(answer) << test.what << ": " << answer.error();
        if (!test.may_have_picture) {
            EXPECT_EQ(answer_text(answer), nothing) << test.what;
        } else if (answer.value()) {
            EXPECT_EQ(answer.value()->rfind(kDataUrlStart, 0), 0u) << test.what;
        }
    }
}

TEST_F(ThumbnailCall, TwoCallsAtOnceAnswerEachOnItsOwn) {
    Thumbnail first = Failure{std::string("not run")}, second = Failure{std::string("not run")};
    // Each thread sets up COM through shell_thumbnail itself; the two calls share only the file.
    std::thread a([&] { first = shell_thumbnail(video); });
    std::thread b([&] { second = shell_thumbnail(video); });
    a.join();
    b.join();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(first.value());
    // Both calls asked about the same file, so their pictures must be identical.
    EXPECT_EQ(first.value(), second.value());
}

// Open handles and GDI objects of this process. Wine answers 0 to both system counters,
// so there each is counted by asking about every value a handle can take.
struct ResourceCounts {
    unsigned long handles = 0, gdi_objects = 0;
    bool operator==(const ResourceCounts&) const = default;
};

ResourceCounts resource_counts() {
    ResourceCounts counts;
    DWORD handles = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    counts.handles = handles;
    counts.gdi_objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (counts.handles == 0) {
        // Handle values are multiples of 4, so only those below 0x10000 are probed.
        for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
            DWORD flags;
            if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++counts.handles;
        }
    }
    if (counts.gdi_objects == 0) {
        // GDI handle values are probed one by one from 1 up to 0x10000.
        for (ULONG_PTR value = 1; value < 0x10000; ++value) {
            if (::GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0) ++counts.gdi_objects;
        }
    }
    return counts;
}

// Lets a failing comparison print the counts.
void operator<<(std::ostream& out, const ResourceCounts& counts) {
    out << counts.handles << " handles, " << counts.gdi_objects << " GDI objects";
}

TEST_F(ThumbnailCall, AThousandCallsLeaveNoHandleOrGdiObjectBehind) {
    const std::string missing = (folder / "lobby" / "videos" / "gone.mp4").string();
    const auto call_round = [&](int calls) {
        for (int i = 0; i < calls; ++i) {
            // The four kinds of call take turns, 250 each in the round of 1000: a picture, a
            // missing file, a failing encode and a successful encode, so the Shell path and both
            // encode_png outcomes are all counted.
            switch (i % 4) {
                case 0: ASSERT_TRUE(shell_thumbnail(video)); break;
                case 1: ASSERT_TRUE(shell_thumbnail(missing)); break;
                case 2: ASSERT_FALSE(encode_png(GdiObject(nullptr))); break;
                default: ASSERT_TRUE(encode_png(GdiObject(make_bitmap(64, 36)))); break;
            }
        }
    };
    // The first calls load the Shell's and the codecs' libraries, which stay.
    call_round(20);
    // Counted after the warm-up round, so only growth caused by the next 1000 calls shows.
    const ResourceCounts before = resource_counts();
    call_round(1000);
    const ResourceCounts after = resource_counts();
    EXPECT_EQ(after, before);
}

// What the commands get: the Shell's thumbnail from the system reader, asked on threads
// that have set up no COM of their own, as the media queue's threads have not.
TEST_F(ThumbnailCall, TheSystemReaderAnswersTheShellsThumbnailOnAnyThread) {
    auto reader = system_media_reader();
    EXPECT_EQ(reader->thumbnail_kind(), ThumbnailKind::shell);
    const std::string missing = (folder / "lobby" / "videos" / "gone.mp4").string();
    Thumbnail pictured = Failure{std::string("not run")}, nothing = Failure{std::string("not run")};
    // Starts at 1, so the check below shows that media_duration really answered nothing.
    std::optional<std::int64_t> length = 1;
    // A fresh thread with no COM of its own; the reader's calls must set up what they need
    // themselves.
    std::thread([&] {
        pictured = reader->video_thumbnail(video);
        nothing = reader->video_thumbnail(missing);
        // The missing file is not a regular file, so read_duration answers nothing before any
        // Shell call is made.
        length = reader->media_duration(missing);
    }).join();
    // The reader's answer must match a direct shell_thumbnail call on the test thread.
    EXPECT_EQ(answer_text(pictured), answer_text(shell_thumbnail(video)));
    EXPECT_EQ(answer_text(nothing), "null");
    EXPECT_EQ(length, std::nullopt);
}

}  // namespace
}  // namespace brivo::media::windows
