// The atomic settings writer: links followed by hand to the real file, a
// temporary sibling with the file's permission bits, fsync, rename. Also the
// creation of a settings file's folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "config/config.hpp"
#include "config/path_parts.hpp"
#include "config/unique_fd.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

constexpr int max_links = 8;

std::atomic<std::uint64_t> temp_counter{0};

std::unexpected<ConfigError> fail(auto kind) { return std::unexpected(ConfigError{std::move(kind)}); }

// 0 on success, else the errno of the folder that could not be made.
int make_dirs(const std::string& dir) {
    if (dir.empty() || ::mkdir(dir.c_str(), 0777) == 0) return 0;
    if (errno == EEXIST) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
        return ENOTDIR;
    }
    if (errno != ENOENT) return errno;
    const std::string parent = parent_path(dir);
    if (parent == dir) return ENOENT;
    if (const int error = make_dirs(parent); error != 0) return error;
    if (::mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST)) return 0;
    return errno;
}

std::expected<void, ConfigError> create_dirs_for(const std::string& file) {
    const std::string parent = parent_path(file);
    if (const int error = make_dirs(parent); error != 0)
        return fail(ConfigError::Create{parent, os_error_text(error)});
    return {};
}

std::optional<std::string> canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

std::optional<std::string> link_text(const std::string& path) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// The file the rename must replace. The system follows links while the end
// of the chain exists; a dangling chain is followed here so that the write
// creates the missing target instead of replacing the link.
std::expected<std::string, ConfigError> resolve_target(const std::string& path) {
    std::string current = path;
    for (int links = 0;;) {
        if (auto real = canonical(current)) return *real;
        auto text = link_text(current);
        if (!text) return current;
        if (++links == max_links)
            return fail(ConfigError::Write{path, "too many levels of links"});
        current = join_path(parent_path(current), *text);
    }
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Steps that may fail once the temporary file is being made; the caller
// cleans up. Returns 0 or the errno of the failed step.
int fill_and_replace(const std::string& temp, const std::string& target, std::optional<mode_t> mode,
                     std::string_view text) {
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.valid()) return errno;
    if (mode && ::fchmod(fd.get(), *mode) != 0) return errno;
    if (!write_all(fd.get(), text)) return errno;
    if (::fsync(fd.get()) != 0) return errno;
    if (const int error = fd.close_checked(); error != 0) return error;
    if (::rename(temp.c_str(), target.c_str()) != 0) return errno;
    return 0;
}

}  // namespace

std::string settings_temp_name(std::string_view target, long process_id, std::uint64_t counter) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64(display_lossy(target))));
    return "." + std::string(hash) + "." + std::to_string(process_id) + "-" + std::to_string(counter) +
           ".plonte-tmp";
}

std::expected<void, ConfigError> create_parent_dirs(const std::string& settings_file) {
    return create_dirs_for(settings_file);
}

std::expected<void, ConfigError> write_config_atomically(const std::string& settings_file,
                                                         const TomlDocument& document) {
    auto target = resolve_target(settings_file);
    if (!target) return std::unexpected(target.error());
    if (auto made = create_dirs_for(*target); !made) return made;

    const std::string temp = join_path(
        parent_path(*target), settings_temp_name(*target, static_cast<long>(::getpid()),
                                                 temp_counter.fetch_add(1)));
    std::optional<mode_t> mode;
    if (struct stat st {}; ::stat(target->c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::unlink(temp.c_str());  // a stale file of an earlier process with our id

    if (const int error = fill_and_replace(temp, *target, mode, document.text()); error != 0) {
        ::unlink(temp.c_str());
        return fail(ConfigError::Write{*target, os_error_text(error)});
    }
    return {};
}

}  // namespace plonte
