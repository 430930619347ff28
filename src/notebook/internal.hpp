// Helpers shared by the notebook store's files, not part of its interface.
// Paths are raw bytes.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/notebook.hpp"

namespace plonte::notebook_internal {

// `base` and `name` joined by one "/" (no doubled separator after "/");
// `name` alone when `base` is empty.
std::string join(std::string_view base, std::string_view name);

// The non-empty components of `path`, in order.
std::vector<std::string_view> components(std::string_view path);

// True when `path` is `root` or lies below it, compared component by
// component (so "/a/bc" is not below "/a/b").
bool is_within(std::string_view path, std::string_view root);

// The part of `path` below `root`, without a leading "/"; empty for the root
// itself. `path` must be within `root`.
std::string_view below(std::string_view path, std::string_view root);

// Everything before the final "/" ("/" for a file at the top), or empty.
std::string_view parent(std::string_view path);

// The text after the final "/".
std::string_view final_name(std::string_view path);

// 16 lower-case hex digits of the FNV-1a hash of the lossy text of `bytes`.
std::string hash_hex(std::string_view bytes);

// realpath: every link followed, every part must exist; the errno on failure.
std::expected<std::string, int> canonicalize(const std::string& path);

// ---- Probing (notebook_root.cpp) ----

inline constexpr std::string_view config_file_name = ".plonte.toml";

// lstat of one path: found with its mode, or missing (no such file, or a file
// where a folder was expected).
struct Probe {
    bool found;
    unsigned mode;
};
std::expected<Probe, TargetError> probe_path(const std::string& path);

// True when `path` is the notebook's settings file reached any way (a hard
// link included). A path that does not exist never is.
bool is_notebook_config_file(const std::string& path, std::string_view root);

}  // namespace plonte::notebook_internal
