// The eleven settings keys, in their fixed order, with their names in a file
// and their scope. Kept apart from the rest of the settings module so the
// command-line definition can name keys without pulling in settings loading;
// what each key holds and how its value is checked is in config/keys.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace plonte {

enum class ConfigKey {
    DefaultNotebook,
    Editor,
    DailyFolder,
    DailyDateFormat,
    DailyTemplate,
    Stamp,
    StampCreatedKey,
    StampUpdatedKey,
    StampFormat,
    StampExclude,
    BulletIndent,
};

struct ConfigKeyName {
    ConfigKey key;
    std::string_view name;
    // Machine-scoped keys belong to the per-user file only.
    bool machine_scoped;
};

// In key order.
inline constexpr std::array<ConfigKeyName, 11> config_key_names = {{
    {ConfigKey::DefaultNotebook, "default-notebook", true},
    {ConfigKey::Editor, "editor", true},
    {ConfigKey::DailyFolder, "daily-folder", false},
    {ConfigKey::DailyDateFormat, "daily-date-format", false},
    {ConfigKey::DailyTemplate, "daily-template", false},
    {ConfigKey::Stamp, "stamp", false},
    {ConfigKey::StampCreatedKey, "stamp-created-key", false},
    {ConfigKey::StampUpdatedKey, "stamp-updated-key", false},
    {ConfigKey::StampFormat, "stamp-format", false},
    {ConfigKey::StampExclude, "stamp-exclude", false},
    {ConfigKey::BulletIndent, "bullet-indent", false},
}};

inline constexpr std::array<ConfigKey, config_key_names.size()> all_config_keys = [] {
    std::array<ConfigKey, config_key_names.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = config_key_names[i].key;
    return keys;
}();

constexpr const ConfigKeyName& config_key_row(ConfigKey key) {
    return config_key_names[static_cast<std::size_t>(key)];
}

constexpr std::string_view config_key_name(ConfigKey key) { return config_key_row(key).name; }

// Exact, case-sensitive match of a key name.
constexpr std::optional<ConfigKey> config_key_from_name(std::string_view name) {
    for (const ConfigKeyName& row : config_key_names)
        if (row.name == name) return row.key;
    return std::nullopt;
}

constexpr bool is_machine_scoped(ConfigKey key) { return config_key_row(key).machine_scoped; }

static_assert([] {
    for (std::size_t i = 0; i < config_key_names.size(); ++i)
        if (static_cast<std::size_t>(config_key_names[i].key) != i) return false;
    return true;
}(), "config_key_names must list every key in key order");

}  // namespace plonte
