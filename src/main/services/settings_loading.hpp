// What a command works with, taken from the environment and its --notebook
// option: the merged settings and the notebook. Each returns its result or a
// finished message text for the caller to report; none prints, locks or
// writes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

inline constexpr std::string_view no_config_dir_message =
    "cannot locate the config directory: neither XDG_CONFIG_HOME nor HOME is set";
inline constexpr std::string_view no_notebook_message =
    "no notebook: pass --notebook or set the default-notebook config key";

// An environment variable's raw bytes; nullopt when it is not set.
std::optional<std::string> env_bytes(const char* name);

// The per-user settings file located from XDG_CONFIG_HOME and HOME.
std::optional<std::string> base_config_path_from_env();

struct MergedConfig {
    Config config;
    // The notebook of the --notebook value, else of the per-user
    // default-notebook, opened to find its own settings; none when neither
    // is set.
    std::optional<Notebook> notebook;
};

// The per-user settings with the chosen notebook's own file laid over them.
// A command loads them once and passes them, with the notebook, down: a
// second load could see other files.
std::expected<MergedConfig, std::string> load_merged_config(std::optional<std::string> notebook);

// The merged settings' notebook, or the no-notebook message.
std::expected<Notebook, std::string> chosen_notebook(const MergedConfig& merged);

// Opens the given folder, or the per-user default-notebook when there is none.
std::expected<Notebook, std::string> select_notebook(std::optional<std::string> notebook);

}  // namespace plonte
