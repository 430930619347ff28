// Layering a notebook's settings over the per-user settings.
#include "config/config.hpp"

namespace plonte {
namespace {

template <typename T>
void take_if_set(std::optional<T>& into, std::optional<T>& from) {
    if (from) into = std::move(from);
}

}  // namespace

Config overlay_config(Config base, Config notebook) {
    // The machine-scoped keys belong to the machine: base keeps its own. A
    // list is replaced whole, so an empty list in the notebook clears the
    // per-user one.
    for (const ConfigKey key : all_config_keys) {
        if (is_machine_scoped(key)) continue;
        std::visit([&](const auto& kind) { take_if_set(base.*kind.field, notebook.*kind.field); },
                   config_key_descriptor(key).value);
    }
    return base;
}

}  // namespace plonte
