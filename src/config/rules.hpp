// The value rules that loading a file and setting a key share.
#pragma once

#include "config/config.hpp"

namespace plonte {

std::expected<void, ConfigError> check_editor(std::string_view text);
std::expected<void, ConfigError> check_daily_date_format(std::string_view text);
std::expected<void, ConfigError> check_stamp_format(std::string_view text);
std::expected<void, ConfigError> check_stamp_key(ConfigKey key, std::string_view text);
std::expected<BulletIndent, ConfigError> check_bullet_indent(std::string_view text);

}  // namespace plonte
