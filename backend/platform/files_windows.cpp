#include "platform/files.hpp"

#include <atomic>

#include "platform/platform.hpp"
#include "platform/windows.hpp"

namespace brivo::platform {

namespace {

Failure<std::string> os_failure(DWORD code) { return Failure{os_error_text(static_cast<int>(code))}; }

std::size_t last_separator(std::string_view path) { return path.find_last_of("/\\"); }

DWORD write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return ::GetLastError();
        bytes.remove_prefix(written);
    }
    return 0;
}

}  // namespace

bool is_regular_file(const std::string& path) {
    KernelHandle file = open_for_attributes(path);
    BY_HANDLE_FILE_INFORMATION info{};
    return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(file.get(), &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Result<std::string, std::string> read_file(const std::string& path) {
    if (has_nul(path)) return os_failure(ERROR_INVALID_NAME);
    KernelHandle file(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return os_failure(::GetLastError());
    std::string content;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size)) content.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return os_failure(::GetLastError());
        if (got == 0) break;
        content.append(buffer, got);
    }
    return content;
}

Result<std::monostate, std::string> replace_file(const std::string& path, std::string_view bytes) {
    if (has_nul(path)) return os_failure(ERROR_INVALID_NAME);
    const std::wstring target = to_utf16(path);
    // The move below would put a new file where a folder stands only to fail late;
    // refuse a folder at once, as opening it for writing would.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return os_failure(ERROR_ACCESS_DENIED);
    // A read-only file is refused by the move as well; asking first leaves no temporary
    // file to clean up.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return os_failure(ERROR_ACCESS_DENIED);

    const std::size_t separator = last_separator(path);
    const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);

    static std::atomic<unsigned> counter{0};
    std::wstring temporary;
    KernelHandle file;
    // The name is unique to this process; CREATE_NEW guards against leftovers of others.
    for (int attempt = 0; !file.valid() && attempt < 100; ++attempt) {
        temporary = to_utf16(join_path(folder, "." + name + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                                   std::to_string(counter.fetch_add(1))));
        file = KernelHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return os_failure(::GetLastError());
    }
    if (!file.valid()) return os_failure(ERROR_FILE_EXISTS);

    const auto abandon = [&](DWORD code) {
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return os_failure(code);
    };
    if (DWORD error = write_all(file.get(), bytes)) return abandon(error);
    if (!::FlushFileBuffers(file.get())) return abandon(::GetLastError());
    if (DWORD error = close_now(file)) return abandon(error);
    // Write-through: the call returns once the rename itself is on the disk.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon(::GetLastError());
    return std::monostate{};
}

struct ReadOnlyFile::State {
    KernelHandle file;
    std::uint64_t size = 0;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

Result<ReadOnlyFile, ReadOnlyFile::Refusal> ReadOnlyFile::open(const std::string& path) {
    if (has_nul(path)) return Failure{Refusal::missing};
    auto state = std::make_unique<State>();
    state->file.reset(::CreateFileW(to_utf16(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!state->file) return Failure{::GetLastError() == ERROR_ACCESS_DENIED ? Refusal::forbidden : Refusal::missing};
    LARGE_INTEGER size{};
    if (::GetFileType(state->file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(state->file.get(), &size))
        return Failure{Refusal::missing};
    state->size = static_cast<std::uint64_t>(size.QuadPart);
    return ReadOnlyFile(std::move(state));
}

std::uint64_t ReadOnlyFile::size() const { return state_->size; }

std::size_t ReadOnlyFile::read_at(std::uint64_t offset, char* buffer, std::size_t count) const {
    // An explicit offset per read: the handle's own position is shared by all readers.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    return ::ReadFile(state_->file.get(), buffer, wanted, &got, &at) ? got : 0;
}

}  // namespace brivo::platform
