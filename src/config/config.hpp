// Settings: the settings record, where the two settings files lie, loading
// and validating a file, layering a notebook's record over the per-user one,
// editing one key of a file in place, and the atomic settings writer.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/variant_error.hpp"
#include "config/config_key.hpp"
#include "config/toml_document.hpp"
#include "day/day.hpp"
#include "editor/editor.hpp"
#include "frontmatter/frontmatter.hpp"
#include "structure/bullet_indent.hpp"

namespace plonte {

// One optional field per ConfigKey (keys.cpp checks the count), in key order;
// unset when the file does not hold the key. Paths are the setting's text
// unchanged.
struct Config {
    std::optional<std::string> default_notebook;
    std::optional<std::string> editor;
    std::optional<std::string> daily_folder;
    std::optional<std::string> daily_date_format;
    std::optional<std::string> daily_template;
    std::optional<bool> stamp;
    std::optional<std::string> stamp_created_key;
    std::optional<std::string> stamp_updated_key;
    std::optional<std::string> stamp_format;
    // Normalized notebook-relative paths, in array order.
    std::optional<std::vector<std::string>> stamp_exclude;
    std::optional<BulletIndent> bullet_indent;
};

// "tab" or "spaces".
std::string_view bullet_indent_name(BulletIndent indent);

struct ConfigError;

struct ConfigErrorCases {
    struct Read {
        std::string path;
        std::string os_error;  // the error's text
    };
    struct InvalidToml {
        std::string path;
        TomlParseError error;
    };
    struct UnknownKey {
        std::string key;
        std::string path;
    };
    struct MachineScoped {
        std::string path;
        std::string key;
    };
    struct InNotebook {
        std::string path;
        std::shared_ptr<const ConfigError> error;
    };
    struct NotString {
        std::string key;
    };
    struct NotAbsolute {
        std::string key;
        std::string value;
    };
    struct EmptyEditor {};
    struct EditorSyntax {
        SplitError error;
    };
    struct NotRelative {
        std::string key;
        std::string value;
    };
    struct EmptyDailyFolder {};
    struct EmptyDailyTemplate {};
    struct BadDailyDateFormat {
        DayError error;
    };
    struct NotBool {
        std::string key;
    };
    struct BadStampKey {
        std::string key;
        FrontmatterError error;
    };
    struct BadStampFormat {
        DayError error;
    };
    struct NotStringArray {
        std::string key;
    };
    struct ExcludeNotRelative {
        std::string value;
    };
    struct ExcludeEmpty {};
    struct ExcludeOutside {
        std::string value;
    };
    struct BadBulletIndent {};
    struct NotADirectory {
        std::string path;
    };
    struct Create {
        std::string path;
        std::string os_error;
    };
    struct Write {
        std::string path;
        std::string os_error;
    };
    // The folder whose lock serializes the edits of a settings file.
    struct Lock {
        std::string path;
        std::string os_error;
    };

    using Variant = std::variant<Read, InvalidToml, UnknownKey, MachineScoped, InNotebook, NotString,
                                 NotAbsolute, EmptyEditor, EditorSyntax, NotRelative, EmptyDailyFolder,
                                 EmptyDailyTemplate, BadDailyDateFormat, NotBool, BadStampKey, BadStampFormat,
                                 NotStringArray, ExcludeNotRelative, ExcludeEmpty, ExcludeOutside,
                                 BadBulletIndent, NotADirectory, Create, Write, Lock>;
};

struct ConfigError : VariantError<ConfigErrorCases> {
    using VariantError::VariantError;

    // The message text. InvalidToml's ends with the reader's multi-line
    // report, whose every line (the last one too) ends with a line feed.
    std::string message() const;
};

// ---- The keys --------------------------------------------------------------

using ValueCheck = std::expected<void, ConfigError> (*)(std::string_view text);

// What one settings key holds and how its value is checked, read from a file,
// stored from the command line and shown. The value kinds are few and fixed;
// a key is one row of the table in keys.cpp.
struct ConfigKeyDescriptor {
    // A TOML string kept as written.
    struct Text {
        // How `config get` shows it: a path (as path components), or the text.
        enum class Form { Path, Text, Format };
        std::optional<std::string> Config::*field;
        ValueCheck on_load;
        // The command line may ask more (default-notebook must name a folder).
        ValueCheck on_set;
        Form form;
    };
    // A TOML boolean; "true" or "false" on the command line.
    struct Flag {
        std::optional<bool> Config::*field;
    };
    // A TOML array of notebook-relative paths, normalized when loaded; a
    // comma-separated list on the command line, stored as typed.
    struct PathList {
        std::optional<std::vector<std::string>> Config::*field;
    };
    // The TOML string "tab" or "spaces".
    struct Indent {
        std::optional<BulletIndent> Config::*field;
    };

    ConfigKey key;
    std::variant<Text, Flag, PathList, Indent> value;
};

const ConfigKeyDescriptor& config_key_descriptor(ConfigKey key);

// ---- Locating the files ----------------------------------------------------

// The per-user settings folder from the raw values of XDG_CONFIG_HOME and
// HOME (each counts only when absolute), or nothing.
std::optional<std::string> locate_config_dir(const std::optional<std::string>& xdg_config_home,
                                             const std::optional<std::string>& home);
// That folder's "config.toml".
std::optional<std::string> locate_base_config(const std::optional<std::string>& xdg_config_home,
                                              const std::optional<std::string>& home);

// ---- Loading -----------------------------------------------------------------

// The first fault in document order wins. `notebook_scope` refuses the
// machine-scoped keys.
std::expected<Config, ConfigError> load_config_file(const std::string& path, bool notebook_scope);
std::expected<Config, ConfigError> load_base_config(const std::string& path);
// Value faults come wrapped in ConfigError::InNotebook with the file's path.
std::expected<Config, ConfigError> load_notebook_config(const std::string& path);

// The notebook's value wins where set; the machine-scoped fields come from
// `base` only; stamp_exclude is replaced whole.
Config overlay_config(Config base, Config notebook);

// ---- Editing -------------------------------------------------------------------

// Each setter checks the value before the file is read, then replaces the
// value in the file's document and writes the file atomically. Edits of one
// file take turns: each holds the file's lock from its read to its rename.
std::expected<void, ConfigError> set_config_key(const std::string& settings_file, ConfigKey key,
                                                std::string_view value);
// The command line makes the value absolute first.
std::expected<void, ConfigError> set_config_default_notebook(const std::string& settings_file,
                                                             const std::string& absolute_path);

// Removes a top-level key (or table) of that name; writes nothing when the
// file does not hold it.
std::expected<void, ConfigError> unset_config_key(const std::string& settings_file,
                                                  std::string_view key_name);

// ---- Writing ---------------------------------------------------------------------

// The folder that holds the file, with every missing parent.
std::expected<void, ConfigError> create_parent_dirs(const std::string& settings_file);

// Follows links by hand to the real target, writes a temporary sibling with
// the target's permission bits, flushes it and renames it over the target,
// under the target's lock. The target's temporaries that killed edits left
// are removed first.
std::expected<void, ConfigError> write_config_atomically(const std::string& settings_file,
                                                         const TomlDocument& document);

}  // namespace plonte
