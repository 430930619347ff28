// Stamp settings and stamp text: the defaults of the stamp settings, the
// stamp-exclude test (entries matched as stored and as resolved inside the
// notebook) and the case-insensitive component prefix test of paths.
#include "main/services/stamp_settings.hpp"
#include "base/base.hpp"

#include <utility>

#include "day/day.hpp"
#include "fs/fs.hpp"
#include "text/text.hpp"

namespace plonte {

namespace {

bool component_equal_ignoring_case(std::string_view a, std::string_view b) {
    // Ill-formed bytes compare as U+FFFD, as the text a user sees.
    if (is_valid_utf8(a) && is_valid_utf8(b)) return equal_ignoring_case(a, b);
    return equal_ignoring_case(display_lossy(a), display_lossy(b));
}

// The exclude entry as it lies on disk: the longest leading part that
// canonicalises, made relative to the root, then the rest as stored.
// Nothing when no part resolves or the resolved part leaves the notebook.
std::optional<std::string> resolve_exclude_entry(std::string_view entry, const std::string& root) {
    std::vector<std::string_view> components = written_components(entry);
    for (std::size_t k = components.size(); k >= 1; --k) {
        std::string candidate = root;
        for (std::size_t i = 0; i < k; ++i) {
            if (components[i] == "/") continue;
            candidate += '/';
            candidate += components[i];
        }
        const auto canonical = canonical_path(candidate);
        if (!canonical) continue;
        if (!is_within(*canonical, root)) return std::nullopt;
        std::optional<std::string> resolved(below(*canonical, root));
        for (std::size_t i = k; i < components.size(); ++i) {
            if (!resolved->empty()) *resolved += '/';
            *resolved += components[i];
        }
        return resolved;
    }
    return std::nullopt;
}

bool is_excluded(const StampSettings& settings, const NotePath& note) {
    const std::string relative = relative_note_path(note);
    for (const std::string& entry : settings.exclude) {
        if (path_starts_with_ignoring_case(relative, entry)) return true;
        std::optional<std::string> resolved = resolve_exclude_entry(entry, note.root);
        if (resolved && path_starts_with_ignoring_case(relative, *resolved)) return true;
    }
    return false;
}

}  // namespace

StampSettings make_stamp_settings(Config config) {
    StampSettings settings;
    settings.created_key = std::move(config.stamp_created_key).value_or("created");
    settings.updated_key = std::move(config.stamp_updated_key).value_or("updated");
    settings.format = config.stamp_format ? std::move(*config.stamp_format) : default_stamp_format();
    settings.exclude = std::move(config.stamp_exclude).value_or(std::vector<std::string>{});
    settings.enabled = config.stamp.value_or(true);
    return settings;
}

std::optional<std::string> stamp_text_for_note(const StampSettings& settings, const NotePath& note) {
    // Stamping off gives no text whether or not the note is excluded, so the
    // exclude entries need not touch the disk then.
    if (!settings.enabled || is_excluded(settings, note)) return std::nullopt;
    return format_stamp(settings.format, now_local());
}

std::optional<Stamp> stamp_for_note(const StampSettings& settings, const NotePath& note) {
    std::optional<std::string> text = stamp_text_for_note(settings, note);
    if (!text) return std::nullopt;
    std::expected<Stamp, FrontmatterError> stamp =
        validate_stamp(settings.created_key, settings.updated_key, *text);
    if (!stamp) internal_error("validated stamp settings gave an invalid stamp");
    return std::move(*stamp);
}

bool path_starts_with_ignoring_case(std::string_view path, std::string_view prefix) {
    std::vector<std::string_view> path_parts = written_components(path);
    std::vector<std::string_view> prefix_parts = written_components(prefix);
    if (prefix_parts.size() > path_parts.size()) return false;
    for (std::size_t i = 0; i < prefix_parts.size(); ++i) {
        if (!component_equal_ignoring_case(path_parts[i], prefix_parts[i])) return false;
    }
    return true;
}

}  // namespace plonte
