#include "common/testing/test_folder.hpp"
#include "platform/windows.hpp"

namespace brivo::test_support {

namespace {

// std::filesystem under MinGW cannot tell a link from what it points at, and would empty
// a linked folder elsewhere; this walk removes reparse points themselves instead.
void remove_tree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileW(path.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry{};
        platform::FindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &entry));
        if (find) {
            do {
                const std::wstring_view name = entry.cFileName;
                if (name != L"." && name != L"..") remove_tree(path + L"\\" + std::wstring(name));
            } while (::FindNextFileW(find.get(), &entry));
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

}  // namespace

std::string process_tag() { return std::to_string(::GetCurrentProcessId()); }

void remove_test_folder(const std::filesystem::path& folder) { remove_tree(folder.wstring()); }

}  // namespace brivo::test_support
