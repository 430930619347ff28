// The notebook's listing: every regular ".md" file below the root reached
// without a link or a dot name, sorted by path components.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

using namespace notebook_internal;

namespace {

class DirStream {
public:
    explicit DirStream(DIR* dir) : dir_(dir) {}
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

bool has_md_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "md";
}

// Path order: component by component as byte strings, a prefix first. Ranking
// "/" below every byte that can occur in a name gives exactly that order.
bool path_less(std::string_view a, std::string_view b) {
    const auto rank = [](char c) { return c == '/' ? 0u : static_cast<unsigned char>(c) + 1u; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    return a.size() < b.size();
}

}  // namespace

namespace {

// Reads one folder: its notes go to `out`, its subfolders (full path and
// relative path) to `subfolders`, both in the order the folder yields them.
std::expected<void, TargetError> read_folder(const std::string& folder, const std::string& relative,
                                             std::vector<std::string>& out,
                                             std::vector<std::pair<std::string, std::string>>& subfolders) {
    DirStream dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr) return std::unexpected(TargetError::CannotResolve{folder, errno});
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return std::unexpected(TargetError::CannotResolve{folder, errno});
            return {};
        }
        const std::string_view name = entry->d_name;
        if (name.starts_with('.')) continue;

        std::string full = join_path(folder, name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat(full.c_str(), &st) != 0)
                return std::unexpected(TargetError::CannotResolve{full, errno});
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        std::string rel = relative.empty() ? std::string(name) : join_path(relative, name);
        if (type == DT_REG) {
            if (has_md_extension(name)) out.push_back(std::move(rel));
        } else if (type == DT_DIR) {
            subfolders.emplace_back(std::move(full), std::move(rel));
        }
    }
}

// Appends the notes below `folder` to `out`, each as `relative` joined with
// its path below `folder`, in the order the folders yield them.
std::expected<void, TargetError> walk_notes(const std::string& folder, const std::string& relative,
                                            std::vector<std::string>& out) {
    // Depth first, each folder's subfolders in the order it yields them, so
    // the first failure met is the one a recursive walk would meet. The
    // pending folders live on the heap, not the call stack, however deep the
    // tree, and each folder is closed before the next is opened.
    std::vector<std::pair<std::string, std::string>> pending{{folder, relative}};
    std::vector<std::pair<std::string, std::string>> subfolders;
    while (!pending.empty()) {
        const auto [full, rel] = std::move(pending.back());
        pending.pop_back();
        subfolders.clear();
        if (auto read = read_folder(full, rel, out, subfolders); !read) return read;
        std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(pending));
    }
    return {};
}

}  // namespace

std::expected<std::vector<std::string>, TargetError> list_notes(const Notebook& notebook) {
    std::vector<std::string> notes;
    if (auto walked = walk_notes(notebook.root, "", notes); !walked)
        return std::unexpected(std::move(walked.error()));
    std::stable_sort(notes.begin(), notes.end(),
                     [](const std::string& a, const std::string& b) { return path_less(a, b); });
    return notes;
}

}  // namespace plonte
