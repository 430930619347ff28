// Shared by the notebook store's files, not part of the module's interface.
// Paths are raw bytes.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.hpp"
#include "notebook/notebook.hpp"

namespace plonte::notebook_internal {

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

namespace plonte {

// ---- Errors (target_error.cpp, notebook_error.cpp) ----

// The text behind each error's message().
std::string fmt_target_error(const TargetError& error);
std::string fmt_notebook_error(const NotebookError& error);

}  // namespace plonte
