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

std::expected<void, ConfigError> check_absolute_notebook(std::string_view text) {
    if (!text.starts_with('/'))
        return std::unexpected(ConfigError::NotAbsolute{
            std::string(config_key_name(ConfigKey::DefaultNotebook)), std::string(text)});
    return {};
}

// Set from the command line, the value is already absolute; it must name a
// folder that exists now.
std::expected<void, ConfigError> check_notebook_folder(std::string_view absolute_path) {
    const std::string path(absolute_path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::unexpected(ConfigError::NotADirectory{path});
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

constexpr Key text(ConfigKey key, std::optional<std::string> Config::*field, ValueCheck check, Form form) {
    return {key, Key::Text{field, check, check, form}};
}

constexpr std::array<Key, all_config_keys.size()> descriptors = {{
    {ConfigKey::DefaultNotebook,
     Key::Text{&Config::default_notebook, check_absolute_notebook, check_notebook_folder, Form::Path}},
    text(ConfigKey::Editor, &Config::editor, check_editor, Form::Text),
    text(ConfigKey::DailyFolder, &Config::daily_folder, check_path<validate_daily_folder>, Form::Path),
    text(ConfigKey::DailyDateFormat, &Config::daily_date_format, check_daily_date_format, Form::Format),
    text(ConfigKey::DailyTemplate, &Config::daily_template, check_path<validate_daily_template>, Form::Path),
    {ConfigKey::Stamp, Key::Flag{&Config::stamp}},
    text(ConfigKey::StampCreatedKey, &Config::stamp_created_key,
         check_property_key<ConfigKey::StampCreatedKey>, Form::Text),
    text(ConfigKey::StampUpdatedKey, &Config::stamp_updated_key,
         check_property_key<ConfigKey::StampUpdatedKey>, Form::Text),
    text(ConfigKey::StampFormat, &Config::stamp_format, check_stamp_format, Form::Format),
    {ConfigKey::StampExclude, Key::PathList{&Config::stamp_exclude}},
    {ConfigKey::BulletIndent, Key::Indent{&Config::bullet_indent}},
}};

static_assert(one_row_per_key(descriptors), "one descriptor per key, in key order");

// Config has one field per key and each descriptor fills a field of its own:
// a field added without its key, or a key without its field, stops here.
struct AnyValue {
    template <typename T>
    operator T() const;  // only named in unevaluated braces below
};
template <std::size_t... I>
constexpr bool config_takes(std::index_sequence<I...>) {
    return requires { Config{(void(I), AnyValue{})...}; };
}
static_assert(config_takes(std::make_index_sequence<all_config_keys.size()>{}) &&
                  !config_takes(std::make_index_sequence<all_config_keys.size() + 1>{}),
              "Config holds one field per key");
constexpr bool same_field(const Key& a, const Key& b) {
    return std::visit(
        []<typename A, typename B>(const A& x, const B& y) {
            if constexpr (std::is_same_v<A, B>) return x.field == y.field;
            return false;
        },
        a.value, b.value);
}
static_assert(
    [] {
        for (std::size_t i = 0; i < descriptors.size(); ++i)
            for (std::size_t j = i + 1; j < descriptors.size(); ++j)
                if (same_field(descriptors[i], descriptors[j])) return false;
        return true;
    }(),
    "no two keys fill the same field");

}  // namespace

const ConfigKeyDescriptor& config_key_descriptor(ConfigKey key) {
    return descriptors[static_cast<std::size_t>(key)];
}

}  // namespace plonte
