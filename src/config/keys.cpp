// The table of settings keys: per key, the Config field it fills, the check
// its value must pass and how `config get` shows it. Loading, setting and
// printing all go through this one table.
#include <sys/stat.h>

#include "config/config.hpp"
#include "config/internal.hpp"

namespace plonte {
namespace {

using Key = ConfigKeyDescriptor;
using Form = Key::Text::Form;

std::unexpected<ConfigError> fail(auto kind) { return std::unexpected(ConfigError{std::move(kind)}); }

std::expected<void, ConfigError> check_absolute_notebook(std::string_view text) {
    if (!text.starts_with('/'))
        return fail(ConfigError::NotAbsolute{std::string(config_key_name(ConfigKey::DefaultNotebook)),
                                             std::string(text)});
    return {};
}

// Set from the command line, the value is already absolute; it must name a
// folder that exists now.
std::expected<void, ConfigError> check_notebook_folder(std::string_view absolute_path) {
    const std::string path(absolute_path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(ConfigError::NotADirectory{path});
    return {};
}

template <auto validate>
std::expected<void, ConfigError> check_path(std::string_view text) {
    if (auto ok = validate(text); !ok) return std::unexpected(std::move(ok.error()));
    return {};
}

template <ConfigKey key>
std::expected<void, ConfigError> check_property_key(std::string_view text) {
    return check_stamp_key(key, text);
}

constexpr Key text(ConfigKey key, std::optional<std::string> Config::*field, ValueCheck check,
                   Form form) {
    return {key, Key::Text{field, check, check, form}};
}

constexpr std::array<Key, all_config_keys.size()> descriptors = {{
    {ConfigKey::DefaultNotebook, Key::Text{&Config::default_notebook, check_absolute_notebook,
                                           check_notebook_folder, Form::Path}},
    text(ConfigKey::Editor, &Config::editor, check_editor, Form::Text),
    text(ConfigKey::DailyFolder, &Config::daily_folder, check_path<validate_daily_folder>, Form::Path),
    text(ConfigKey::DailyDateFormat, &Config::daily_date_format, check_daily_date_format,
         Form::Format),
    text(ConfigKey::DailyTemplate, &Config::daily_template, check_path<validate_daily_template>,
         Form::Path),
    {ConfigKey::Stamp, Key::Flag{&Config::stamp}},
    text(ConfigKey::StampCreatedKey, &Config::stamp_created_key,
         check_property_key<ConfigKey::StampCreatedKey>, Form::Text),
    text(ConfigKey::StampUpdatedKey, &Config::stamp_updated_key,
         check_property_key<ConfigKey::StampUpdatedKey>, Form::Text),
    text(ConfigKey::StampFormat, &Config::stamp_format, check_stamp_format, Form::Format),
    {ConfigKey::StampExclude, Key::PathList{&Config::stamp_exclude}},
    {ConfigKey::BulletIndent, Key::Indent{&Config::bullet_indent}},
}};

static_assert([] {
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        if (static_cast<std::size_t>(descriptors[i].key) != i) return false;
    return true;
}(), "one descriptor per key, in key order");

}  // namespace

const ConfigKeyDescriptor& config_key_descriptor(ConfigKey key) {
    return descriptors[static_cast<std::size_t>(key)];
}

}  // namespace plonte
