// Settings edits: setting a key (one rule per key, from its descriptor) and
// unsetting one. Each checks its value first, so a refused value
// never touches the file, and holds the file's lock from its read to its
// rename, so that overlapping edits take turns instead of losing one.
#include <algorithm>

#include "config/config.hpp"
#include "config/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

using Result = std::expected<void, ConfigError>;

// Reads the file under its lock, edits the document and, when `edit` says it
// changed, replaces the file before the lock goes. A lock that could not be
// taken matters only when there is something to write: a read error is
// reported first, and an edit that changes nothing still succeeds.
Result edit_locked(const std::string& settings_file, bool create, auto edit) {
    const auto lock = lock_settings_file(settings_file, create);
    auto document = read_toml_document(settings_file);
    if (!document) return std::unexpected(std::move(document.error()));
    if (!edit(*document)) return {};
    if (!lock) return std::unexpected(lock.error());
    return write_locked_config(*lock, *document);
}

// Puts the value, already written as TOML, under the key and replaces the file.
Result store(const std::string& settings_file, ConfigKey key, const std::string& value_text) {
    return edit_locked(settings_file, true, [&](TomlDocument& document) {
        document.set(config_key_name(key), value_text);
        return true;
    });
}

// Settings files are UTF-8 text; a value that is not cannot be stored.
Result store_text(const std::string& settings_file, ConfigKey key, std::string_view value) {
    if (!is_valid_utf8(value))
        return std::unexpected(ConfigError::Write{settings_file, "the value is not valid UTF-8"});
    return store(settings_file, key, toml_string_text(value));
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar c = decode_utf8_at(text, pos);
        if (!c.valid || !is_white_space(c.code_point)) {
            if (begin == text.size()) begin = pos;
            end = pos + c.length;
        }
        pos += c.length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// A comma-separated list. Every item counts, the empty ones too; items are
// stored as typed (trimmed) and normalized again at each load.
Result store_path_list(const std::string& settings_file, ConfigKey key, std::string_view value) {
    if (!is_valid_utf8(value))
        return std::unexpected(ConfigError::Write{settings_file, "the value is not valid UTF-8"});
    std::vector<std::string> items;
    for (std::size_t pos = 0;;) {
        const std::size_t comma = std::min(value.find(',', pos), value.size());
        const std::string_view item = trim_white_space(value.substr(pos, comma - pos));
        if (auto ok = normalize_exclude_entry(item); !ok) return std::unexpected(ok.error());
        items.emplace_back(item);
        if (comma == value.size()) break;
        pos = comma + 1;
    }
    return store(settings_file, key, toml_string_array_text(items));
}

}  // namespace

Result set_config_key(const std::string& settings_file, ConfigKey key, std::string_view value) {
    return std::visit(
        [&]<typename Kind>(const Kind& kind) -> Result {
            using Descriptor = ConfigKeyDescriptor;
            if constexpr (std::is_same_v<Kind, Descriptor::Flag>) {
                if (value != "true" && value != "false")
                    return std::unexpected(ConfigError::NotBool{std::string(config_key_name(key))});
                return store(settings_file, key, toml_bool_text(value == "true"));
            } else if constexpr (std::is_same_v<Kind, Descriptor::PathList>) {
                return store_path_list(settings_file, key, value);
            } else if constexpr (std::is_same_v<Kind, Descriptor::Indent>) {
                if (auto ok = check_bullet_indent(value); !ok) return std::unexpected(ok.error());
                return store_text(settings_file, key, value);
            } else {
                if (auto ok = kind.on_set(value); !ok) return ok;
                return store_text(settings_file, key, value);
            }
        },
        config_key_descriptor(key).value);
}

Result set_config_default_notebook(const std::string& settings_file, const std::string& absolute_path) {
    return set_config_key(settings_file, ConfigKey::DefaultNotebook, absolute_path);
}

// A missing folder is not made: with nothing to remove, nothing is written.
Result unset_config_key(const std::string& settings_file, std::string_view key_name) {
    return edit_locked(settings_file, false,
                       [&](TomlDocument& document) { return document.remove(key_name); });
}

}  // namespace plonte
