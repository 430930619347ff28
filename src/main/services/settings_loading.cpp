// Settings loading and notebook selection for the commands. Every call reads
// the environment and the files afresh.
#include "main/services/settings_loading.hpp"

#include <cstdlib>
#include <utility>

namespace plonte {

std::optional<std::string> env_bytes(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty gives an empty string, not nullopt.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> base_config_path_from_env() {
    return locate_base_config(env_bytes("XDG_CONFIG_HOME"), env_bytes("HOME"));
}

std::expected<MergedConfig, std::string> load_merged_config(std::optional<std::string> notebook) {
    Config base;
    // With no config directory but a --notebook value, the per-user settings stay
    // default-constructed and loading goes on.
    if (const auto path = base_config_path_from_env()) {
        auto loaded = load_base_config(*path);
        if (!loaded) return std::unexpected(loaded.error().message());
        base = std::move(*loaded);
    } else if (!notebook) {
        return std::unexpected(std::string(no_config_dir_message));
    }

    // The --notebook value takes precedence over the per-user default-notebook.
    std::optional<std::string> folder = notebook ? std::move(notebook) : base.default_notebook;
    // With no folder at all, the settings come back without a notebook; chosen_notebook reports
    // that when a command needs one.
    if (!folder) return MergedConfig{std::move(base), std::nullopt};

    auto opened = open_notebook(*folder);
    if (!opened) return std::unexpected(opened.error().message());
    // The notebook's own settings file is checked before it is loaded, and each step's error
    // becomes the finished message.
    const auto file = check_notebook_config_file(*opened);
    if (!file) return std::unexpected(file.error().message());
    auto own = load_notebook_config(*file);
    if (!own) return std::unexpected(own.error().message());
    return MergedConfig{overlay_config(std::move(base), std::move(*own)), std::move(*opened)};
}

std::expected<Notebook, std::string> chosen_notebook(const MergedConfig& merged) {
    if (!merged.notebook) return std::unexpected(std::string(no_notebook_message));
    return *merged.notebook;
}

std::expected<Notebook, std::string> select_notebook(std::optional<std::string> notebook) {
    // Unlike load_merged_config, a missing config directory fails here only when no folder is
    // given, and the notebook's own settings are never read.
    if (!notebook) {
        const auto path = base_config_path_from_env();
        if (!path) return std::unexpected(std::string(no_config_dir_message));
        auto base = load_base_config(*path);
        if (!base) return std::unexpected(base.error().message());
        if (!base->default_notebook) return std::unexpected(std::string(no_notebook_message));
        notebook = std::move(base->default_notebook);
    }
    auto opened = open_notebook(*notebook);
    if (!opened) return std::unexpected(opened.error().message());
    return std::move(*opened);
}

}  // namespace plonte
