// Replacing a file through a temporary sibling: write, fsync, rename, and
// for callers that ask, fsync the folder. Names and links are the caller's
// rules; the mechanics are the same for notes and settings files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/fs.hpp"

namespace plonte {

namespace {

// Removes the temporary file unless it was renamed into place, on every way
// out, an exception included.
struct TempFile {
    int folder;
    const std::string& name;
    bool renamed = false;
    TempFile(int folder_fd, const std::string& file_name) : folder(folder_fd), name(file_name) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!renamed) ::unlinkat(folder, name.c_str(), 0);
    }
};

}  // namespace

std::expected<void, ReplaceFailure> replace_file(const Replacement& how, std::string_view bytes) {
    using Step = ReplaceFailure::Step;
    const auto failed = [](Step step, int error) { return std::unexpected(ReplaceFailure{step, error}); };
    const std::string name(how.name);
    const std::string temp_name(how.temp_name);

    struct stat old {};
    const bool existed = ::fstatat(how.folder, name.c_str(), &old, 0) == 0;
    // A leftover of an interrupted write.
    ::unlinkat(how.folder, temp_name.c_str(), 0);

    FileDescriptor temp(
        ::openat(how.folder, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!temp) return failed(Step::Temp, errno);
    TempFile made(how.folder, temp_name);
    if (existed && ::fchmod(temp.get(), old.st_mode & 07777) != 0) return failed(Step::Temp, errno);
    if (const int error = write_all(temp.get(), bytes); error != 0) return failed(Step::Temp, error);
    if (::fsync(temp.get()) != 0) return failed(Step::Temp, errno);
    if (const int error = temp.reset(); error != 0) return failed(Step::Temp, error);

    if (::renameat(how.folder, temp_name.c_str(), how.folder, name.c_str()) != 0)
        return failed(Step::Rename, errno);
    made.renamed = true;
    if (how.sync_folder && ::fsync(how.folder) != 0) return failed(Step::Folder, errno);
    return {};
}

}  // namespace plonte
