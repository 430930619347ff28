// Textual path joins and parents for the settings module (no file system
// access).
#pragma once

#include <string>
#include <string_view>

namespace plonte {

// `tail` below `head`; an absolute `tail` stands alone.
inline std::string join_path(std::string_view head, std::string_view tail) {
    if (head.empty() || tail.starts_with('/')) return std::string(tail);
    std::string out(head);
    if (!out.ends_with('/')) out += '/';
    return out.append(tail);
}

// The folder that holds `path`: "" for a bare name, "/" for a name in the root.
inline std::string parent_path(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.ends_with('/')) parent.remove_suffix(1);
    return parent.empty() ? std::string("/") : std::string(parent);
}

}  // namespace plonte
