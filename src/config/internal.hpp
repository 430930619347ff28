// What the files of the settings module share and other modules do not
// call: the message of an error, the value rules and the document read.
#pragma once

#include "config/config.hpp"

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

}  // namespace plonte
