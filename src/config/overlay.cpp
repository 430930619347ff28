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
    // default_notebook and editor belong to the machine: base keeps its own.
    take_if_set(base.daily_folder, notebook.daily_folder);
    take_if_set(base.daily_date_format, notebook.daily_date_format);
    take_if_set(base.daily_template, notebook.daily_template);
    take_if_set(base.stamp, notebook.stamp);
    take_if_set(base.stamp_created_key, notebook.stamp_created_key);
    take_if_set(base.stamp_updated_key, notebook.stamp_updated_key);
    take_if_set(base.stamp_format, notebook.stamp_format);
    // Replaced whole: an empty list in the notebook clears the per-user one.
    take_if_set(base.stamp_exclude, notebook.stamp_exclude);
    take_if_set(base.bullet_indent, notebook.bullet_indent);
    return base;
}

}  // namespace plonte
