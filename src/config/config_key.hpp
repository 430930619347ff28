// The eleven settings keys, in their fixed order, and their names in a file.
// Kept apart from the rest of the settings module so the command-line
// definition can name keys without pulling in settings loading.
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

inline constexpr std::array<ConfigKey, 11> all_config_keys = {
    ConfigKey::DefaultNotebook, ConfigKey::Editor,          ConfigKey::DailyFolder,
    ConfigKey::DailyDateFormat, ConfigKey::DailyTemplate,   ConfigKey::Stamp,
    ConfigKey::StampCreatedKey, ConfigKey::StampUpdatedKey, ConfigKey::StampFormat,
    ConfigKey::StampExclude,    ConfigKey::BulletIndent,
};

constexpr std::string_view config_key_name(ConfigKey key) {
    constexpr std::array<std::string_view, 11> names = {
        "default-notebook", "editor",         "daily-folder",      "daily-date-format",
        "daily-template",   "stamp",          "stamp-created-key", "stamp-updated-key",
        "stamp-format",     "stamp-exclude",  "bullet-indent",
    };
    return names[static_cast<std::size_t>(key)];
}

// Exact, case-sensitive match of a key name.
constexpr std::optional<ConfigKey> config_key_from_name(std::string_view name) {
    for (const ConfigKey key : all_config_keys)
        if (config_key_name(key) == name) return key;
    return std::nullopt;
}

// Machine-scoped keys belong to the per-user file only.
constexpr bool is_machine_scoped(ConfigKey key) {
    return key == ConfigKey::DefaultNotebook || key == ConfigKey::Editor;
}

}  // namespace plonte
