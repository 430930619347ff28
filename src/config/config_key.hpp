// The eleven settings keys, in their fixed order, with their names in a file
// and their scope: the one list of keys. Kept apart from the rest of the
// settings module so the command-line definition can name keys without
// pulling in settings loading; what each key holds and how its value is
// checked is in config/keys.cpp. Every other per-key list (the descriptors,
// the help lines, the fields of Config) is checked against this one when it
// compiles.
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
inline constexpr auto config_key_names = std::to_array<ConfigKeyName>({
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
});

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

// True when `rows` holds one row per key, in key order, each row naming its
// `key`: how every list kept per key is checked against this one.
template <typename Row, std::size_t N>
constexpr bool one_row_per_key(const std::array<Row, N>& rows) {
    if (N != config_key_names.size()) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].key) != i) return false;
    return true;
}

static_assert(one_row_per_key(config_key_names), "config_key_names must list every key in key order");
static_assert(config_key_names.back().key == ConfigKey::BulletIndent, "a new key needs its name and scope");

}  // namespace plonte
