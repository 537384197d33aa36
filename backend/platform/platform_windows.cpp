/*
 * Adapts the backend's platform layer to Windows: it converts text between the UTF-8 the rest of
 * the code uses and the UTF-16 the wide Win32 calls take, normalizes and classifies paths, turns
 * system error codes into text, creates chains of folders and lists a folder's media files. Most
 * helpers turn a UTF-8 path into UTF-16 with to_utf16 just before a system call and turn results
 * back with to_utf8. MediaListing keeps its find handle and current record in a private State, so
 * the name view it hands out stays valid until the next call to next.
 */
#include "platform/platform.hpp"

#include <shlobj.h>
#include <knownfolders.h>

#include <vector>

#include "common/utf8.hpp"
#include "platform/windows.hpp"

namespace brivo::platform {

namespace {

// Attribute bits that is_media_entry tests on raw find records.
constexpr DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;        // 0x10
constexpr DWORD kReparsePoint = FILE_ATTRIBUTE_REPARSE_POINT;  // 0x400
constexpr DWORD kNameSurrogate = 0x20000000;                   // the bit IsReparseTagNameSurrogate tests

}  // namespace

// Decodes one code point at a time with utf8::next, which advances i; a negative result becomes
// U+FFFD. Code points up to 0xFFFF take one unit and higher ones a surrogate pair: 0x10437 less
// 0x10000 is 0x437, which gives 0xD800 + 1 = 0xD801 and 0xDC00 + 0x37 = 0xDC37.
std::wstring to_utf16(std::string_view text) {
    std::wstring out;
    // One unit per byte is enough, since no code point needs more UTF-16 units than UTF-8 bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::int32_t c = utf8::next(text, i);
        if (c < 0) {
            out += L'\xFFFD';
        } else if (c < 0x10000) {
            out += static_cast<wchar_t>(c);
        } else {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Joins a high surrogate with a low one right after it into a single code point; any unpaired
// surrogate becomes utf8::kReplacement and sets *lossy. The flag is cleared first so it reports
// only this call, and lossy may be null.
std::string to_utf8(std::wstring_view text, bool* lossy) {
    if (lossy) *lossy = false;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The ++i consumes the low surrogate, so the loop does not visit it again.
            utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += utf8::kReplacement;
            if (lossy) *lossy = true;
        } else {
            utf8::append(out, unit);
        }
    }
    return out;
}

// FormatMessageW allocates the text itself, and LocalText takes it before any early return.
// Trailing spaces, tabs and line breaks are cut, and a zero length or an all-blank text gives
// nullopt.
std::optional<std::string> system_message(std::uint32_t code) {
    wchar_t* raw = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    const LocalText buffer(raw);
    if (length == 0 || !buffer) return std::nullopt;
    std::wstring_view text(buffer.get(), length);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r' || text.back() == L'\n'))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return to_utf8(text);
}

// Copies the prefix with each separator turned into a backslash and keeps one backslash for a
// rooted path. It then joins the non-empty segments with single backslashes, which drops doubled
// and trailing separators, while ".." stays as it is. For example "/plays//a/./b/" becomes
// "\plays\a\b".
std::string shell_path(std::string_view path) {
    std::string_view rest = path;
    take_windows_prefix(rest);
    // The number of characters take_windows_prefix consumed.
    const std::size_t prefix = path.size() - rest.size();
    std::string normalized;
    for (char c : path.substr(0, prefix)) normalized += is_path_separator(c) ? '\\' : c;
    const bool rooted = !rest.empty() && is_path_separator(rest.front());
    if (rooted) normalized += '\\';
    bool first = true;
    while (!rest.empty()) {
        skip_path_separators(rest);
        std::string_view segment = take_path_segment(rest);
        if (segment.empty()) continue;
        // A leading "." says "relative to here" and stays; inside the path it says nothing.
        if (segment == "." && !(first && prefix == 0 && !rooted)) continue;
        if (!first) normalized += '\\';
        normalized += segment;
        first = false;
    }
    return normalized;
}

// Access 0 asks only for metadata, and full sharing keeps the open from clashing with other users
// of the file. FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well as a file. A path
// holding a NUL gives an empty handle, because the UTF-16 string would end at the NUL.
KernelHandle open_for_attributes(const std::string& path) {
    if (has_nul(path)) return {};
    return KernelHandle(::CreateFileW(to_utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// dwReserved0 holds the reparse tag when the reparse-point attribute is set. A tag with the
// name-surrogate bit, such as a link or a junction, is refused, while other reparse points such as
// cloud or deduplicated files still count. Folders never count.
bool is_media_entry(const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & kDirectory) return false;
    return !((entry.dwFileAttributes & kReparsePoint) && (entry.dwReserved0 & kNameSurrogate));
}

bool is_system_path_separator(char c) { return is_path_separator(c); }

// Falls back to "Unknown error" when the system has no text; the number is always appended.
std::string os_error_text(int error_number) {
    return system_message(static_cast<std::uint32_t>(error_number)).value_or("Unknown error") + " (os error " +
           std::to_string(error_number) + ")";
}

// Returns the roaming application-data folder in UTF-8, or an empty string if the call fails.
std::string user_config_dir() {
    wchar_t* raw = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
    // The call hands over a buffer even when it fails.
    const CoTaskText folder(raw);
    return SUCCEEDED(result) && folder ? to_utf8(folder.get()) : std::string();
}

bool absolute_paths_have_prefixes() { return true; }

// A path with no prefix, such as "\plays", is relative to the current drive and is not absolute.
bool is_absolute(std::string_view path) {
    std::string_view rest = path;
    const auto prefix = take_windows_prefix(rest);
    if (!prefix) return false;
    // "C:plays" is relative to that drive's current folder; the other prefixes are roots.
    return prefix->kind != WindowsPrefix::Kind::drive || (!rest.empty() && is_path_separator(rest.front()));
}

// Adds a backslash only when base is non-empty and does not already end in a separator:
// ("C:\plays", "a") gives "C:\plays\a", and an empty base gives name alone.
std::string join_path(std::string_view base, std::string_view name) {
    std::string joined(base);
    if (!joined.empty() && !is_path_separator(joined.back())) joined += '\\';
    joined += name;
    return joined;
}

// The handle follows links, so a link to a folder reads as a folder. Any failure to open or query
// reads as false.
bool is_directory(const std::string& path) {
    KernelHandle file = open_for_attributes(path);
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && ::GetFileInformationByHandle(file.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Collects the missing folders from the deepest up to the first that exists, then creates them
// shallowest first so each parent exists before its child. For C:\a\b\c where C:\a exists, the
// list is C:\a\b\c, C:\a\b, and C:\a\b is created first.
Result<std::monostate, std::string> create_folders(const std::string& path) {
    const auto failure = [](DWORD code) { return Failure{os_error_text(static_cast<int>(code))}; };
    if (has_nul(path)) return failure(ERROR_INVALID_NAME);
    // A drive, a share or a "\\?\" prefix is no folder to make.
    std::string_view after_prefix = path;
    take_windows_prefix(after_prefix);
    const std::size_t prefix_end = path.size() - after_prefix.size();
    // The folder and each parent, longest first, each without trailing separators.
    std::vector<std::string> folders;
    std::string folder = path;
    while (!folder.empty()) {
        while (folder.size() > 1 && is_path_separator(folder.back())) folder.pop_back();
        if (is_directory(folder)) break;
        folders.push_back(folder);
        const std::size_t separator = folder.find_last_of("/\\");
        // A separator inside or right after the prefix ends the walk, so the root is never pushed.
        // A relative path with no separator stops after its one component.
        if (separator == std::string::npos || separator <= prefix_end) break;
        folder.resize(separator);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (::CreateDirectoryW(to_utf16(*it).c_str(), nullptr)) continue;
        const DWORD error = ::GetLastError();
        // The folder may appear between the check and the call; that counts as success only if
        // what exists is a folder.
        if (error == ERROR_ALREADY_EXISTS && is_directory(*it)) continue;
        return failure(error);
    }
    return std::monostate{};
}

// FindFirstFileExW and FindNextFileW write into entry, and name owns the UTF-8 text that next last
// returned.
struct MediaListing::State {
    FindHandle find;
    WIN32_FIND_DATAW entry{};
    bool entry_pending = false;  // the first entry comes with the handle
    std::string name;
    bool name_lossy = false;
};

MediaListing::MediaListing(std::unique_ptr<State> state) : state_(std::move(state)) {}
MediaListing::MediaListing(MediaListing&&) noexcept = default;
MediaListing& MediaListing::operator=(MediaListing&&) noexcept = default;
MediaListing::~MediaListing() = default;

// Lists folder\* using FindExInfoBasic, which leaves out short names, and large fetches. A NUL or
// an empty folder gives nullopt.
std::optional<MediaListing> MediaListing::open(const std::string& folder) {
    if (has_nul(folder) || folder.empty()) return std::nullopt;
    auto state = std::make_unique<State>();
    const std::wstring pattern = to_utf16(join_path(folder, "*"));
    state->find.reset(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state->entry, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!state->find) {
        // A drive's root has no "." entry, so an empty one lists nothing at all.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND && is_directory(folder)) return MediaListing(std::move(state));
        return std::nullopt;
    }
    // The first record is already in entry, so next must return it before it calls FindNextFileW.
    state->entry_pending = true;
    return MediaListing(std::move(state));
}

// Returns the next entry that is neither "." nor ".." and that is_media_entry accepts. The name
// views state.name and stays valid only until the next call. A listing with no find handle yields
// nothing.
bool MediaListing::next(std::string_view& name) {
    State& state = *state_;
    if (!state.find) return false;
    for (;;) {
        // std::exchange clears the pending flag, so FindNextFileW runs on every pass but the
        // first.
        if (!std::exchange(state.entry_pending, false) && !::FindNextFileW(state.find.get(), &state.entry)) return false;
        const wchar_t* entry_name = state.entry.cFileName;
        if (entry_name[0] == L'.' && (entry_name[1] == 0 || (entry_name[1] == L'.' && entry_name[2] == 0))) continue;
        if (!is_media_entry(state.entry)) continue;
        state.name = to_utf8(entry_name, &state.name_lossy);
        name = state.name;
        return true;
    }
}

// Whether the name last returned by next held an unpaired surrogate.
bool MediaListing::name_lossy() const { return state_->name_lossy; }

}  // namespace brivo::platform
