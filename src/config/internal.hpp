// What the files of the settings module share and other modules do not
// call: the value rules, the document read, and the named setter of each key
// (each is set_config_key for its key).
#pragma once

#include "config/config.hpp"

namespace plonte {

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

// ---- Named setters -----------------------------------------------------------

std::expected<void, ConfigError> set_config_editor(const std::string& settings_file,
                                                   std::string_view value);
std::expected<void, ConfigError> set_config_daily_folder(const std::string& settings_file,
                                                         std::string_view value);
std::expected<void, ConfigError> set_config_daily_date_format(const std::string& settings_file,
                                                              std::string_view value);
std::expected<void, ConfigError> set_config_daily_template(const std::string& settings_file,
                                                           std::string_view value);
std::expected<void, ConfigError> set_config_stamp(const std::string& settings_file,
                                                  std::string_view value);
std::expected<void, ConfigError> set_config_stamp_created_key(const std::string& settings_file,
                                                              std::string_view value);
std::expected<void, ConfigError> set_config_stamp_updated_key(const std::string& settings_file,
                                                              std::string_view value);
std::expected<void, ConfigError> set_config_stamp_format(const std::string& settings_file,
                                                         std::string_view value);
// A comma-separated list; the trimmed items are stored as typed.
std::expected<void, ConfigError> set_config_stamp_exclude(const std::string& settings_file,
                                                          std::string_view value);
std::expected<void, ConfigError> set_config_bullet_indent(const std::string& settings_file,
                                                          std::string_view value);

}  // namespace plonte
