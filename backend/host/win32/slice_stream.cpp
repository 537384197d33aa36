/*
 * Serves a byte range of a positional source as a read-only COM IStream that the web view reads
 * response bodies from. slice_stream and memory_stream both reduce their source to the same Reader
 * callback, which takes an absolute position, a buffer and a count and returns how many bytes it
 * filled. SliceStream keeps a cursor relative to `offset`, guarded by one mutex so that Read and
 * Seek from different threads see one position. Read fills the request from the slice, and a
 * source that comes up short makes it fail rather than end. Writing, resizing, locking, reverting
 * and cloning are refused.
 */
#include "host/win32/slice_stream.hpp"

#include <algorithm>
#include <functional>
#include <mutex>

namespace brivo::host::win32 {

namespace {

// Marks an object that any thread may call without marshalling: the web view reads
// response streams on a thread of its own. {94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90}
constexpr GUID kIidAgileObject = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// The bytes come from a source that reads by position; one lock keeps the position.
class SliceStream final : public ComObject<IStream> {
public:
    using Reader = std::function<std::size_t(std::uint64_t, char*, std::size_t)>;
    // `offset` is where the slice starts in the source and `length` is how many bytes it holds.
    // Positions seen through Seek and Stat are relative to `offset`.
    SliceStream(Reader reader, std::uint64_t offset, std::uint64_t length)
        : reader_(std::move(reader)), offset_(offset), length_(length) {}

    // Calls the reader as often as needed, because one call may return fewer bytes than asked.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
        std::lock_guard lock(mutex_);
        ULONG done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < count && position_ < length_) {
            // Never asks for more than remains in the slice. For example, with length 100,
            // position 90 and count 64, wanted is 10. The loop then stops at position 100, and
            // Read returns 10 bytes with S_FALSE.
            std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, length_ - position_));
            std::size_t got = reader_(offset_ + position_, out + done, wanted);
            // A zero return inside the slice means the source holds fewer bytes than the length
            // promised. The bytes already copied are still reported through `read`.
            if (got == 0) {
                // The answer promised these bytes: a short body must fail, not end.
                if (read) *read = done;
                return STG_E_READFAULT;
            }
            done += static_cast<ULONG>(got);
            position_ += got;
        }
        if (read) *read = done;
        // S_FALSE marks the end of the slice. This also happens when a Seek has placed the cursor
        // at or past the end, which reads nothing.
        return done < count ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // Moves the cursor relative to the slice's start, its current position or its length.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
        std::lock_guard lock(mutex_);
        std::int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<std::int64_t>(position_);
                break;
            case STREAM_SEEK_END:
                base = static_cast<std::int64_t>(length_);
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        std::int64_t target = base + move.QuadPart;
        // Seeking before the start is refused. For example, from position 5, moving by -10 with
        // STREAM_SEEK_CUR fails and leaves the cursor at 5.
        if (target < 0) return STG_E_INVALIDFUNCTION;
        // A target past the length is accepted, and Read then returns no bytes with S_FALSE.
        position_ = static_cast<std::uint64_t>(target);
        if (result) result->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    // Reports only the type, the slice's length as size and read mode. Zeroing the struct first
    // leaves pwcsName null, so there is nothing for the caller to free.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = length_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    Reader reader_;
    std::uint64_t offset_;
    std::uint64_t length_;
    std::mutex mutex_;
    std::uint64_t position_ = 0;

    // The interfaces this object reports besides IUnknown's own handling. The agile marker lets
    // the web view's reading thread call it directly.
    bool answers(REFIID riid) const override {
        return IsEqualGUID(riid, IID_IStream) || IsEqualGUID(riid, IID_ISequentialStream) ||
               IsEqualGUID(riid, kIidAgileObject);
    }
};

}  // namespace

platform::ComRef<IStream> slice_stream(std::shared_ptr<const platform::ReadOnlyFile> file, std::uint64_t offset,
                             std::uint64_t length) {
    // The lambda holds the shared file, so the file stays open as long as the stream lives.
    auto reader = [file = std::move(file)](std::uint64_t at, char* buffer, std::size_t count) {
        return file->read_at(at, buffer, count);
    };
    return platform::ComRef<IStream>::adopt(new SliceStream(std::move(reader), offset, length));
}

// The string is moved into shared ownership held by the reader, so the stream needs nothing from
// the caller afterwards.
platform::ComRef<IStream> memory_stream(std::string bytes) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    const std::uint64_t length = shared->size();
    auto reader = [shared](std::uint64_t at, char* buffer, std::size_t count) {
        // Reads at or past the end give zero bytes. Read's bounds never ask there, because the
        // slice spans exactly the string.
        if (at >= shared->size()) return std::size_t{0};
        // Clamps to what remains. For example, for a 10-byte string at position 6 with count 8, n
        // is 4.
        std::size_t n = std::min<std::size_t>(count, shared->size() - static_cast<std::size_t>(at));
        std::copy_n(shared->data() + at, n, buffer);
        return n;
    };
    return platform::ComRef<IStream>::adopt(new SliceStream(std::move(reader), 0, length));
}

}  // namespace brivo::host::win32
