// The atomic settings writer: links followed by hand to the real file, the
// lock on its folder, the removal of the temporaries that killed edits left,
// a temporary sibling with the file's permission bits, fsync, rename. Also
// the creation of a settings file's folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/base.hpp"
#include "config/config.hpp"
#include "config/internal.hpp"
#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

constexpr int max_links = 8;

std::atomic<std::uint64_t> temp_counter{0};

constexpr std::string_view temp_suffix = ".plonte-tmp";

// What every temporary of `target` starts with: "." and its hash, then ".".
std::string temp_prefix(std::string_view target) { return "." + hash_name(target) + "."; }

bool is_number(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A temporary of the file whose prefix is `prefix`: "<pid>-<counter>"
// between the prefix and the suffix.
bool is_temp_of(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(temp_suffix)) return false;
    name.remove_prefix(prefix.size());
    if (name.size() < temp_suffix.size()) return false;
    name.remove_suffix(temp_suffix.size());
    const std::size_t dash = name.find('-');
    return dash != std::string_view::npos && is_number(name.substr(0, dash)) &&
           is_number(name.substr(dash + 1));
}

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Removes the temporaries of the locked target that edits killed before
// their rename left behind: an edit holds the lock from its temporary's
// creation to its rename, so while this one holds it every temporary of the
// target is such a leftover. Other files' temporaries stay. Best effort: a
// leftover that cannot be listed or removed is left, and the edit goes on.
void remove_leftover_temps(const SettingsLock& lock) {
    const int listed = ::openat(lock.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(listed));
    if (!dir) {
        ::close(listed);
        return;
    }
    const std::string prefix = temp_prefix(lock.target);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_temp_of(entry->d_name, prefix)) leftovers.emplace_back(entry->d_name);
    }
    for (const std::string& name : leftovers) ::unlinkat(lock.folder.get(), name.c_str(), 0);
}

std::expected<void, ConfigError> create_dirs_for(const std::string& file) {
    const std::string parent(parent_path(file));
    if (const int error = make_folders(parent); error != 0)
        return std::unexpected(ConfigError::Create{parent, os_error_text(error)});
    return {};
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
std::expected<std::string, ConfigError> file_to_replace(const std::string& path) {
    std::string current = path;
    for (int links = 0;;) {
        if (auto real = canonical_path(current)) return *real;
        auto text = link_text(current);
        if (!text) return current;
        if (++links == max_links)
            return std::unexpected(ConfigError::Write{path, "too many levels of links"});
        current = text->starts_with('/') ? *text : join_path(parent_path(current), *text);
    }
}

}  // namespace

std::string settings_temp_name(std::string_view target, long process_id, std::uint64_t counter) {
    return temp_prefix(target) + std::to_string(process_id) + "-" + std::to_string(counter) +
           std::string(temp_suffix);
}

std::expected<void, ConfigError> create_parent_dirs(const std::string& settings_file) {
    return create_dirs_for(settings_file);
}

std::expected<SettingsLock, ConfigError> lock_settings_file(const std::string& settings_file, bool create) {
    auto target = file_to_replace(settings_file);
    if (!target) return std::unexpected(target.error());
    const std::string parent(parent_path(*target));
    const std::string folder = parent.empty() ? "." : parent;
    auto dir = open_folder(folder);
    if (!dir && create) {
        if (auto made = create_dirs_for(*target); !made) return std::unexpected(made.error());
        dir = open_folder(folder);
    }
    if (!dir) return std::unexpected(ConfigError::Lock{folder, os_error_text(dir.error())});
    while (::flock(dir->get(), LOCK_EX) != 0) {
        if (errno != EINTR) return std::unexpected(ConfigError::Lock{folder, os_error_text(errno)});
    }
    return SettingsLock{std::move(*target), std::move(*dir)};
}

std::expected<void, ConfigError> write_locked_config(const SettingsLock& lock, const TomlDocument& document) {
    remove_leftover_temps(lock);
    const std::string temp_name =
        settings_temp_name(lock.target, static_cast<long>(::getpid()), temp_counter.fetch_add(1));
    if (auto replaced =
            replace_file({lock.folder.get(), final_name(lock.target), temp_name, false}, document.text());
        !replaced)
        return std::unexpected(ConfigError::Write{lock.target, os_error_text(replaced.error().error)});
    return {};
}

std::expected<void, ConfigError> write_config_atomically(const std::string& settings_file,
                                                         const TomlDocument& document) {
    const auto lock = lock_settings_file(settings_file, true);
    if (!lock) return std::unexpected(lock.error());
    return write_locked_config(*lock, document);
}

}  // namespace plonte
