/*
 * Checks how media_duration turns the Shell's 100 ns duration into whole milliseconds without any
 * real media file. ItemWithLength stands in for an IShellItem2 and answers GetUInt64 for the
 * duration key only, with a result code and tick count chosen by each case. Every other method
 * refuses, so each case passes only if media_duration gets its length through that one property.
 */
#include "media/windows/duration.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace brivo::media::windows {
namespace {

// The published key of a medium's length, written out here so that a wrong key in the
// headers or in the probe shows: {64440490-4C8B-11D1-8B70-080036B11A03}, 3.
constexpr PROPERTYKEY kMediaDuration{{0x64440490, 0x4C8B, 0x11D1, {0x8B, 0x70, 0x08, 0x00, 0x36, 0xB1, 0x1A, 0x03}}, 3};

// An item that answers one property with a chosen value or failure, as a file's property
// handler would; every other property is missing.
class ItemWithLength : public IShellItem2 {
public:
    ItemWithLength(HRESULT answer, ULONGLONG ticks) : answer_(answer), ticks_(ticks) {}

    HRESULT STDMETHODCALLTYPE GetUInt64(REFPROPERTYKEY key, ULONGLONG* value) override {
        // Both halves of the key must match: the property id, and the format GUID compared byte
        // for byte. Any other key is reported as missing, as it would be for a file that lacks the
        // property.
        if (key.pid != kMediaDuration.pid || std::memcmp(&key.fmtid, &kMediaDuration.fmtid, sizeof(GUID)) != 0)
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        // On failure the out value is left untouched, so media_duration's own zero-initialised
        // ticks stay 0 and the case rests on the result code alone.
        if (SUCCEEDED(answer_)) *value = ticks_;
        return answer_;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed reference counts that never reach zero, because each item lives on the test's stack
    // and must never delete itself.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The remaining methods all refuse, so GetUInt64 is the only way media_duration can get a
    // length from this item.
    HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(IShellItem**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyStoreWithCreateObject(GETPROPERTYSTOREFLAGS, IUnknown*, REFIID,
                                                               void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyStoreForKeys(const PROPERTYKEY*, UINT, GETPROPERTYSTOREFLAGS, REFIID,
                                                      void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update(IBindCtx*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(REFPROPERTYKEY, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCLSID(REFPROPERTYKEY, CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileTime(REFPROPERTYKEY, FILETIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInt32(REFPROPERTYKEY, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetString(REFPROPERTYKEY, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUInt32(REFPROPERTYKEY, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBool(REFPROPERTYKEY, WINBOOL*) override { return E_NOTIMPL; }

private:
    HRESULT answer_;
    ULONGLONG ticks_;
};

TEST(MediaDuration, TurnsHundredsOfNanosecondsIntoRoundedMilliseconds) {
    // The largest tick count: 18446744073709551615 % 10000 is 1615, which is below 5000, so it
    // rounds down to kMax / 10000 = 1844674407370955 ms, and that fits in int64.
    constexpr ULONGLONG kMax = std::numeric_limits<ULONGLONG>::max();
    const struct {
        const char* what;
        HRESULT answer;
        ULONGLONG ticks;
        std::optional<std::int64_t> milliseconds;
    } cases[] = {
        {"ten seconds", S_OK, 100'000'000, 10'000},
        {"just under half a millisecond", S_OK, 4'999, 0},
        {"half a millisecond rounds up", S_OK, 5'000, 1},
        {"1.4999 ms", S_OK, 14'999, 1},
        {"an hour and a half", S_OK, 54'000'000'000, 5'400'000},
        {"the largest value, without overflow", S_OK, kMax, static_cast<std::int64_t>(kMax / 10'000)},
        {"zero: a still picture or a stream", S_OK, 0, std::nullopt},
        {"no such property", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), 0, std::nullopt},
        {"an empty value", TYPE_E_TYPEMISMATCH, 0, std::nullopt},
        {"a handler that fails", E_FAIL, 100'000'000, std::nullopt},
    };
    // Each case gets a fresh item. For 14'999 ticks the quotient is 1 and the remainder 4'999 is
    // below 5'000, so the answer is 1 ms; 5'000 ticks give 0 + 1 = 1.
    for (const auto& test : cases) {
        ItemWithLength item(test.answer, test.ticks);
        EXPECT_EQ(media_duration(item), test.milliseconds) << test.what;
    }
}

}  // namespace
}  // namespace brivo::media::windows
