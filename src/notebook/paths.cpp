// Path helpers of the notebook store: joining, splitting, containment,
// canonical paths.
#include "notebook/internal.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "text/text.hpp"

namespace plonte::notebook_internal {

// An empty base gives the name alone. Otherwise one slash is added unless the base already ends
// with one. For example, join("a", "b") gives "a/b" and join("/", "b") gives "/b".
std::string join(std::string_view base, std::string_view name) {
    if (base.empty()) return std::string(name);
    std::string out(base);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// Empty components are skipped, so "/a//b/" gives {"a", "b"} and "" or "/" gives none. The views
// point into path, which must outlive the result.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > pos) out.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Matches whole components only. Root "/n" contains "/n" and "/n/x" but not "/nx". A root that
// ends in '/' contains any path starting with it.
bool is_within(std::string_view path, std::string_view root) {
    if (!path.starts_with(root)) return false;
    if (path.size() == root.size() || root.ends_with('/')) return true;
    return path[root.size()] == '/';
}

// Expects path to start with root, as is_within checks. Leading slashes are dropped, so "/n/a/b"
// below "/n" gives "a/b", and a path equal to its root gives "".
std::string_view below(std::string_view path, std::string_view root) {
    std::string_view rest = path.substr(root.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest;
}

// A path without a slash has an empty parent, and one directly under "/" keeps the "/". For
// example, "a" gives "", "/a" gives "/", and "/a/b" gives "/a".
std::string_view parent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string_view final_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Prints the 64-bit FNV-1a hash as exactly 16 lowercase hex digits, zero-padded; the 17th char
// holds snprintf's terminator. The hash is taken over display_lossy of the bytes, so inputs with
// the same lossy form give the same hex.
std::string hash_hex(std::string_view bytes) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64(display_lossy(bytes))));
    return std::string(digits, 16);
}

// realpath with a null buffer allocates the result. The unique_ptr releases it with free on every
// path out. Failure returns realpath's errno.
std::expected<std::string, int> canonicalize(const std::string& path) {
    // The system would stop at a NUL byte and look at a shorter path.
    if (path.find('\0') != std::string::npos) return std::unexpected(EINVAL);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                                &std::free);
    if (!resolved) return std::unexpected(errno);
    return std::string(resolved.get());
}

}  // namespace plonte::notebook_internal
