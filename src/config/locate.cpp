// Where the per-user settings file lies.
#include "config/config.hpp"
#include "fs/fs.hpp"

namespace plonte {
namespace {

// An unset variable or one not starting with "/" counts as absent.
bool is_absolute(const std::optional<std::string>& value) { return value && value->starts_with('/'); }

}  // namespace

std::optional<std::string> locate_config_dir(const std::optional<std::string>& xdg_config_home,
                                             const std::optional<std::string>& home) {
    // XDG_CONFIG_HOME wins when absolute; otherwise HOME "/home/u" gives "/home/u/.config/plonte".
    if (is_absolute(xdg_config_home)) return join_path(*xdg_config_home, "plonte");
    if (is_absolute(home)) return join_path(join_path(*home, ".config"), "plonte");
    // Neither is absolute, so there is no settings folder.
    return std::nullopt;
}

std::optional<std::string> locate_base_config(const std::optional<std::string>& xdg_config_home,
                                              const std::optional<std::string>& home) {
    auto dir = locate_config_dir(xdg_config_home, home);
    if (!dir) return std::nullopt;
    return join_path(*dir, "config.toml");
}

}  // namespace plonte
