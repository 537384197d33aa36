#pragma once

// What the platform's contract tests need from the system they run on: the one test source
// (platform_test.cpp) asks these for whatever differs between systems, each answered by
// platform_seams_<system>.cpp.

#include <memory>
#include <string>
#include <vector>

namespace brivo::platform::seams {

// The error numbers the system gives for the same mistakes, as os_error_text takes them.
struct ErrorNumbers {
    int folder_in_the_way;  // reading or saving a folder as a file
    int missing_folder;     // saving into a folder that does not exist
    int missing_file;       // reading a file that does not exist
    int invalid_name;       // a path that holds a NUL
    int not_a_file;         // reading what is no file on a disk: a FIFO, a device, a pipe
    int too_large;          // reading past the limit
    int refused;            // saving over a file that may not be written
};
ErrorNumbers error_numbers();

// Gives the file at `path` marks of its own that a save must keep (a mode on POSIX systems;
// the hidden and system attributes on Windows); `marks` describes the ones it has.
void mark(const std::string& path);
std::string marks(const std::string& path);

// Makes the file or folder at `path` refuse writes from this process, as its owner would;
// false when the system cannot (a superuser writes anything; Windows ignores a folder's
// read-only attribute). allow_writes undoes it.
bool deny_writes(const std::string& path);
void allow_writes(const std::string& path);

// A symbolic link at `link` that holds `target` ("/" separates its components); false where
// the system makes none (Wine reports success and makes nothing).
bool make_symbolic_link(const std::string& link, const std::string& target);
bool is_symbolic_link(const std::string& path);

// Whether a save through a link whose target is missing creates that target. Windows
// resolves a link only to a file it can open, so there such a save is refused.
extern const bool kSavesThroughDanglingLinks;

// Moves the file's last-modified time `hours` back.
void age(const std::string& path, int hours);

// A process of our own that waits until it is ended: a save's writer that is still running,
// and once ended, one that is gone.
class OtherProcess {
public:
    OtherProcess();
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    std::string id() const;
    void end();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// While it lives, a save of `path` with more than a few KiB fails once its temporary file
// is being written or put in place, as a full disk or another program holding the file
// would make it.
class SaveFailure {
public:
    explicit SaveFailure(const std::string& path);
    ~SaveFailure();
    SaveFailure(const SaveFailure&) = delete;
    SaveFailure& operator=(const SaveFailure&) = delete;

    // The error numbers such a save may fail with.
    std::vector<int> error_numbers() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Things in `folder` that read like files but are none on a disk (a FIFO and a device on
// POSIX systems; a named pipe and the NUL device on Windows). Reading them must fail at
// once rather than wait for a writer or read without end.
class SpecialFiles {
public:
    explicit SpecialFiles(const std::string& folder);
    ~SpecialFiles();
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    std::vector<std::string> paths() const;
    // Lets a reader stuck on any of them go, so that a failing test ends.
    void release_readers();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace brivo::platform::seams
