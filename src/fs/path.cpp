// Paths as text: joining, splitting, containment and hash names. No file
// system access.
#include <cstdio>

#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {

// A base of "/" already ends in a slash, so "/" and "n" give "/n", not "//n"; base is known to be
// non-empty here, so back() has a character to read.
std::string join_path(std::string_view base, std::string_view name) {
    if (base.empty()) return std::string(name);
    std::string out;
    out.reserve(base.size() + 1 + name.size());
    out.append(base);
    if (out.back() != '/') out += '/';
    out.append(name);
    return out;
}

std::string_view parent_path(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Slashes doubled before the last name are dropped as well: "a//b" gives "a".
    std::string_view up = path.substr(0, slash);
    while (up.size() > 1 && up.ends_with('/')) up.remove_suffix(1);
    // An empty prefix means the only slash was the first character, so the root is returned: "/a"
    // gives "/", and "/" gives "/" again, the fixed point make_folders checks to stop climbing.
    return up.empty() ? path.substr(0, 1) : up;
}

std::string_view final_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // A trailing slash leaves nothing after it: "a/b/" gives "".
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    for_each_path_component(path, [&](std::string_view part) { out.push_back(part); });
    return out;
}

std::vector<std::string_view> written_components(std::string_view path) {
    std::vector<std::string_view> out;
    // The leading "/" or "." is kept as its own entry because the names below skip "." and split
    // on "/": "./a" gives ".", "a" and "/a" gives "/", "a".
    if (path.starts_with('/') || path == "." || path.starts_with("./")) out.push_back(path.substr(0, 1));
    for_each_path_name(path, [&](std::string_view name) { out.push_back(name); });
    return out;
}

bool is_within(std::string_view path, std::string_view root) {
    if (!path.starts_with(root)) return false;
    if (path.size() == root.size() || root.ends_with('/')) return true;
    // A textual prefix alone is not enough: for "/a/bc" and root "/a/b" the next character is 'c',
    // so it is false; a root ending in "/", such as "/", contains every path it prefixes.
    return path[root.size()] == '/';
}

std::string_view below(std::string_view path, std::string_view root) {
    std::string_view rest = path.substr(root.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest;
}

std::uint64_t fnv1a_64(std::string_view bytes) {
    // The 64-bit FNV offset basis; each byte is xored in before the multiply by the FNV prime, and
    // the multiply wraps modulo 2^64.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hash_name(std::string_view bytes) {
    // Sixteen zero-padded hex digits and the NUL that snprintf writes after them.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64(display_lossy(bytes))));
    return std::string(digits, 16);
}

}  // namespace plonte
