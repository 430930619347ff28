// The rule each setting's value must meet, whether it comes from a file or
// from the command line.
#include "config/internal.hpp"

namespace plonte {
namespace {

// A path setting that must stay inside the notebook.
std::expected<std::string, ConfigError> relative_path(std::string_view text, std::string_view key,
                                                      auto empty_error) {
    // Empty is tested first, so "" gets the key's own empty error rather than NotRelative.
    if (text.empty()) return std::unexpected(empty_error);
    if (text.starts_with('/'))
        return std::unexpected(ConfigError::NotRelative{std::string(key), std::string(text)});
    // Only an empty value or a leading "/" is refused here; ".." is not checked, unlike
    // stamp-exclude entries.
    return std::string(text);
}

}  // namespace

std::string_view bullet_indent_name(BulletIndent indent) {
    // Any value other than Tab is named "spaces".
    return indent == BulletIndent::Tab ? "tab" : "spaces";
}

std::expected<std::string, ConfigError> validate_daily_folder(std::string_view text) {
    return relative_path(text, "daily-folder", ConfigError::EmptyDailyFolder{});
}

std::expected<std::string, ConfigError> validate_daily_template(std::string_view text) {
    return relative_path(text, "daily-template", ConfigError::EmptyDailyTemplate{});
}

std::expected<std::string, ConfigError> normalize_exclude_entry(std::string_view text) {
    if (text.empty()) return std::unexpected(ConfigError::ExcludeEmpty{});
    if (text.starts_with('/')) return std::unexpected(ConfigError::ExcludeNotRelative{std::string(text)});
    // Built from the path's names joined with single slashes.
    std::string out;
    // Refused even when the path would come back inside: a/../b.
    bool outside = false;
    for_each_path_name(text, [&](std::string_view name) {
        outside = outside || name == "..";
        if (outside) return;
        if (!out.empty()) out += '/';
        out += name;
    });
    // Also refused when no name is left, so an entry never stands for the notebook's top folder.
    if (outside || out.empty()) return std::unexpected(ConfigError::ExcludeOutside{std::string(text)});
    return out;
}

std::expected<void, ConfigError> check_editor(std::string_view text) {
    auto words = split_command_words(text);
    if (!words) return std::unexpected(ConfigError::EditorSyntax{words.error()});
    // A command whose words split to nothing, or whose first word is empty, has no program to run.
    if (words->empty() || words->front().empty()) return std::unexpected(ConfigError::EmptyEditor{});
    return {};
}

std::expected<void, ConfigError> check_daily_date_format(std::string_view text) {
    auto checked = validate_date_format(text);
    if (!checked) return std::unexpected(ConfigError::BadDailyDateFormat{checked.error()});
    return {};
}

std::expected<void, ConfigError> check_stamp_format(std::string_view text) {
    auto checked = validate_stamp_format(text);
    if (!checked) return std::unexpected(ConfigError::BadStampFormat{checked.error()});
    return {};
}

std::expected<void, ConfigError> check_stamp_key(ConfigKey key, std::string_view text) {
    auto checked = validate_property_key(text);
    if (!checked)
        return std::unexpected(ConfigError::BadStampKey{std::string(config_key_name(key)), checked.error()});
    return {};
}

std::expected<BulletIndent, ConfigError> check_bullet_indent(std::string_view text) {
    // Exact, case-sensitive matches only: "Tab" or " tab" gives BadBulletIndent.
    if (text == "tab") return BulletIndent::Tab;
    if (text == "spaces") return BulletIndent::Spaces;
    return std::unexpected(ConfigError::BadBulletIndent{});
}

}  // namespace plonte
