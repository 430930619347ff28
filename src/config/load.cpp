// Reading a settings file and validating it into a Config, key by key in
// document order.
#include <cerrno>

#include "base/base.hpp"
#include "config/config.hpp"
#include "config/internal.hpp"
#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Replaces the code read_regular_file_into reports as not_a_regular_file, which os_error_text
// would not turn into words.
constexpr std::string_view not_regular_text = "not a regular file";

// The file's bytes, or nothing when it does not exist. Both settings files
// are read here, and only a regular file is read (a folder keeps the system's
// own error, which reading it gives).
std::expected<std::optional<std::string>, std::string> read_file(const std::string& path) {
    std::string bytes;
    if (auto read = read_regular_file_into(path, bytes); !read) {
        // A missing file is not an error: read_toml_document makes it an empty document, so
        // loading yields an empty Config and an edit starts from nothing.
        if (read.error() == ENOENT) return std::nullopt;
        if (read.error() == not_a_regular_file) return std::unexpected(std::string(not_regular_text));
        // Any other errno, including a folder's, becomes the system's own text.
        return std::unexpected(os_error_text(read.error()));
    }
    return bytes;
}

// The value's type test, then its check; stores the value.
std::expected<void, ConfigError> apply_key(Config& config, ConfigKey key, const TomlValue& value) {
    const std::string name(config_key_name(key));
    return std::visit(
        [&]<typename Kind>(const Kind& kind) -> std::expected<void, ConfigError> {
            using Descriptor = ConfigKeyDescriptor;
            // Only a TOML boolean passes, so `stamp = "true"` in a file is refused with NotBool,
            // although set_config_key accepts the words true and false.
            if constexpr (std::is_same_v<Kind, Descriptor::Flag>) {
                if (value.type != TomlValue::Type::Boolean)
                    return std::unexpected(ConfigError::NotBool{name});
                config.*kind.field = value.boolean;
            } else if constexpr (std::is_same_v<Kind, Descriptor::PathList>) {
                if (value.type != TomlValue::Type::Array)
                    return std::unexpected(ConfigError::NotStringArray{name});
                std::vector<std::string> entries;
                // One non-string element fails the whole list, and each entry is normalized on
                // load, so ["./notes//daily/"] is stored as "notes/daily".
                for (const TomlValue& element : value.elements) {
                    if (element.type != TomlValue::Type::String)
                        return std::unexpected(ConfigError::NotStringArray{name});
                    auto entry = normalize_exclude_entry(element.string);
                    if (!entry) return std::unexpected(entry.error());
                    entries.push_back(std::move(*entry));
                }
                // The list is replaced whole; an empty array stores an empty vector, which
                // overlay_config still treats as set.
                config.*kind.field = std::move(entries);
            } else {
                // Both Indent and the text kinds need a TOML string before their own check runs.
                if (value.type != TomlValue::Type::String)
                    return std::unexpected(ConfigError::NotString{name});
                if constexpr (std::is_same_v<Kind, Descriptor::Indent>) {
                    auto indent = check_bullet_indent(value.string);
                    if (!indent) return std::unexpected(indent.error());
                    config.*kind.field = *indent;
                } else {
                    // on_load is the file's check; for `default-notebook` it only requires a
                    // leading "/", while on_set also requires an existing folder.
                    if (auto ok = kind.on_load(value.string); !ok) return ok;
                    // The value is stored as written; a validator's returned string is used only
                    // as a check.
                    config.*kind.field = value.string;
                }
            }
            return {};
        },
        config_key_descriptor(key).value);
}

// The faults of a value, which do not name the file themselves.
bool is_value_error(const ConfigError& error) {
    // Every error except these four counts as a value error; these four already carry the file's
    // path.
    return !(error.is<ConfigError::Read>() || error.is<ConfigError::InvalidToml>() ||
             error.is<ConfigError::UnknownKey>() || error.is<ConfigError::MachineScoped>());
}

}  // namespace

std::expected<TomlDocument, ConfigError> read_toml_document(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(ConfigError::Read{path, std::move(bytes.error())});
    if (!*bytes) return TomlDocument();
    // Invalid UTF-8 is reported as a Read error before the TOML reader ever sees the text.
    if (!is_valid_utf8(**bytes))
        return std::unexpected(ConfigError::Read{path, "stream did not contain valid UTF-8"});
    auto document = TomlDocument::parse(std::move(**bytes));
    if (!document) return std::unexpected(ConfigError::InvalidToml{path, std::move(document.error())});
    return std::move(*document);
}

std::expected<Config, ConfigError> load_config_file(const std::string& path, bool notebook_scope) {
    auto document = read_toml_document(path);
    if (!document) return std::unexpected(std::move(document.error()));
    Config config;
    // Keys are taken in document order, and the first failing key ends the load, so later keys go
    // unchecked.
    for (const auto& [name, value] : document->top_level()) {
        const std::optional<ConfigKey> key = config_key_from_name(name);
        // In notebook scope, a machine-scoped key is refused before its value is applied; an
        // unknown name has no key, so it falls through to the next check.
        if (notebook_scope && key && is_machine_scoped(*key))
            return std::unexpected(ConfigError::MachineScoped{path, name});
        if (!key) return std::unexpected(ConfigError::UnknownKey{name, path});
        if (auto applied = apply_key(config, *key, value); !applied) return std::unexpected(applied.error());
    }
    return config;
}

std::expected<Config, ConfigError> load_base_config(const std::string& path) {
    return load_config_file(path, false);
}

std::expected<Config, ConfigError> load_notebook_config(const std::string& path) {
    auto config = load_config_file(path, true);
    // Success and file-level errors pass through unchanged; a value error is wrapped with the
    // path, e.g. "in notebook config <path>: `editor` must contain a command".
    if (config || !is_value_error(config.error())) return config;
    return std::unexpected(
        ConfigError::InNotebook{path, std::make_shared<const ConfigError>(config.error())});
}

}  // namespace plonte
