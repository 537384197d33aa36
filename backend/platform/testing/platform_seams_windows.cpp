/*
 * Answers the contract tests' system questions on Windows. It covers Win32 error codes, file
 * attributes used in place of POSIX modes, symbolic links, file times, a suspended copy of the
 * test program, a file held open without write sharing, and a named pipe beside the NUL device.
 * The helpers read and set attributes by UTF-8 path through to_utf16. Each class keeps the handles
 * it opens in KernelHandle members of its private State, so they close when it is destroyed.
 */
#include <filesystem>
#include <utility>

#include "platform/testing/platform_seams.hpp"
#include "platform/windows.hpp"

namespace brivo::platform::seams {

namespace {

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be read, and callers check for that value.
DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(to_utf16(path).c_str()); }

// An empty attribute set is passed as FILE_ATTRIBUTE_NORMAL.
void set_attributes(const std::string& path, DWORD attributes) {
    ::SetFileAttributesW(to_utf16(path).c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

ErrorNumbers error_numbers() {
    return {.folder_in_the_way = ERROR_ACCESS_DENIED,
            .missing_folder = ERROR_PATH_NOT_FOUND,
            .missing_file = ERROR_FILE_NOT_FOUND,
            .invalid_name = ERROR_INVALID_NAME,
            .not_a_file = ERROR_INVALID_PARAMETER,
            .too_large = ERROR_FILE_TOO_LARGE,
            .refused = ERROR_ACCESS_DENIED};
}

void mark(const std::string& path) {
    set_attributes(path, attributes_of(path) | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

std::string marks(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return "missing";
    std::string text = "attributes";
    // Lists the bits in a fixed order, for example "attributes hidden system archive" for a marked
    // file that has its archive bit.
    for (const auto& [bit, name] : {std::pair{FILE_ATTRIBUTE_READONLY, " read-only"}, {FILE_ATTRIBUTE_HIDDEN, " hidden"},
                                    {FILE_ATTRIBUTE_SYSTEM, " system"}, {FILE_ATTRIBUTE_ARCHIVE, " archive"}}) {
        if (attributes & bit) text += name;
    }
    return text;
}

bool deny_writes(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    // A folder's read-only attribute does not stop writes into it, so folders are reported as not
    // deniable.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    set_attributes(path, attributes | FILE_ATTRIBUTE_READONLY);
    return true;
}

void allow_writes(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) set_attributes(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

bool make_symbolic_link(const std::string& link, const std::string& target) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // make_preferred turns the '/' separators in target into backslashes.
    const std::wstring text = std::filesystem::path(to_utf16(target)).make_preferred().wstring();
    // Success is reported only if a link now exists, since the call can report success without
    // making one.
    return ::CreateSymbolicLinkW(to_utf16(link).c_str(), text.c_str(), kUnprivileged) && is_symbolic_link(link);
}

bool is_symbolic_link(const std::string& path) {
    const DWORD attributes = attributes_of(path);
    // Any reparse point counts here, junctions included.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

const bool kSavesThroughDanglingLinks = false;

void age(const std::string& path, int hours) {
    KernelHandle file(::CreateFileW(to_utf16(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER then{{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME counts 100-nanosecond ticks, so one hour is 36,000,000,000 ticks and two hours back
    // subtracts 72,000,000,000.
    then.QuadPart -= static_cast<ULONGLONG>(hours) * 60 * 60 * 10'000'000;
    const FILETIME written{then.LowPart, then.HighPart};
    ::SetFileTime(file.get(), nullptr, nullptr, &written);
}

// This test program itself, started suspended: it runs nothing until it is ended.
struct OtherProcess::State {
    KernelHandle process, thread;
    DWORD id = 0;
};

// Starts this same program suspended, so its thread never runs. If CreateProcessW fails, the
// handles stay empty, id is "0" and end does nothing.
OtherProcess::OtherProcess() : state_(std::make_unique<State>()) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    wchar_t command[] = L"child --gtest_list_tests";
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(self, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info))
        return;
    state_->process.reset(info.hProcess);
    state_->thread.reset(info.hThread);
    state_->id = info.dwProcessId;
}

OtherProcess::~OtherProcess() { end(); }

std::string OtherProcess::id() const { return std::to_string(state_->id); }

// Waits until the process has ended, so it is gone before the handles close and end returns.
void OtherProcess::end() {
    if (!state_->process) return;
    ::TerminateProcess(state_->process.get(), 1);
    ::WaitForSingleObject(state_->process.get(), INFINITE);
    state_->thread.reset();
    state_->process.reset();
}

// Another program holding the file open without letting it be deleted or replaced, as an
// editor or a virus scanner may.
struct SaveFailure::State {
    KernelHandle file;
};

SaveFailure::SaveFailure(const std::string& path) : state_(std::make_unique<State>()) {
    // Sharing only reads stops others from writing, deleting or renaming the file while this
    // handle lives.
    state_->file.reset(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

SaveFailure::~SaveFailure() = default;

// Wine names the sharing violation; Windows may name the replace step that met it.
std::vector<int> SaveFailure::error_numbers() const {
    return {ERROR_SHARING_VIOLATION, ERROR_UNABLE_TO_REMOVE_REPLACED};
}

struct SpecialFiles::State {
    std::wstring pipe_name;
    KernelHandle pipe;
};

SpecialFiles::SpecialFiles(const std::string&) : state_(std::make_unique<State>()) {
    // The process id in the name keeps test programs that run side by side from sharing one pipe.
    state_->pipe_name = L"\\\\.\\pipe\\brivo-read-" + std::to_wstring(::GetCurrentProcessId());
    // Creates a single byte-mode instance with no buffer sizes; the folder argument is not used.
    state_->pipe.reset(
        ::CreateNamedPipeW(state_->pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
}

SpecialFiles::~SpecialFiles() = default;

std::vector<std::string> SpecialFiles::paths() const { return {to_utf8(state_->pipe_name), "NUL"}; }

// Closing the server end lets a reader that is waiting on the pipe go.
void SpecialFiles::release_readers() { state_->pipe.reset(); }

}  // namespace brivo::platform::seams
