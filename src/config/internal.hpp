// What the files of the settings module share and other modules do not
// call: the message of an error, the value rules, the document read and the
// lock an edit holds and the name of its temporary.
#pragma once

#include <cstdint>

#include "config/config.hpp"
#include "fs/fs.hpp"

namespace plonte {

// The text behind ConfigError::message().
std::string fmt_config_error(const ConfigError& error);

// ---- Value rules, shared by loading a file and setting a key ----------------

std::expected<void, ConfigError> check_editor(std::string_view text);
std::expected<void, ConfigError> check_daily_date_format(std::string_view text);
std::expected<void, ConfigError> check_stamp_format(std::string_view text);
std::expected<void, ConfigError> check_stamp_key(ConfigKey key, std::string_view text);
std::expected<BulletIndent, ConfigError> check_bullet_indent(std::string_view text);
std::expected<std::string, ConfigError> validate_daily_folder(std::string_view text);
std::expected<std::string, ConfigError> validate_daily_template(std::string_view text);
// "./notes//daily/" -> "notes/daily"; ".." anywhere is refused.
std::expected<std::string, ConfigError> normalize_exclude_entry(std::string_view text);

// A missing file is an empty document.
std::expected<TomlDocument, ConfigError> read_toml_document(const std::string& path);

// ---- Edits that take turns ----------------------------------------------------

// The held lock of one settings file: a flock on the folder of the file the
// rename replaces. A folder's lock survives the rename, which gives the file
// a new inode, and leaves nothing behind to see or sync. Released when it ends.
struct SettingsLock {
    std::string target;     // the file to replace, links resolved
    FileDescriptor folder;  // its folder, locked
};

// Resolves the file to replace and blocks until its lock is granted. With
// `create`, a folder that cannot be opened is made first, as a write would.
std::expected<SettingsLock, ConfigError> lock_settings_file(const std::string& settings_file, bool create);

// The temporary a write of `target` renames over it:
// ".<16 hex digits of the target's hash>.<pid>-<counter>.plonte-tmp".
std::string settings_temp_name(std::string_view target, long process_id, std::uint64_t counter);

// Removes the temporaries that edits of the target killed before their
// rename left, then writes the document over the locked target.
std::expected<void, ConfigError> write_locked_config(const SettingsLock& lock, const TomlDocument& document);

}  // namespace plonte
