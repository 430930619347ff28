// Edit scopes: validating heading and bullet prefixes, heading titles, and
// resolving a path of `--under` and `--under-bullet` prefixes to a range.
#include "structure/prepare.hpp"

namespace plonte {
namespace {

bool matches(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string_view trim_trailing_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// Comparing the marker rather than element.start lets an element still count when its range begins
// with indentation that lies before range.start, as a nested item's may under a parent's text
// range.
bool in_scope(std::string_view body, Range element, Range range) {
    return marker_offset(body, element.start, element.end) >= range.start && element.end <= range.end;
}

std::string_view bullet_text(const LineIndex& body_lines, Range item) {
    return strip_list_marker(body_lines.rest_of_line(marker_offset(body_lines.text(), item.start, item.end)));
}

// Only two things are refused, an empty prefix and one holding CR or LF; the error carries the
// prefix and the reason, and its kind follows the role.
std::expected<void, StructureError> validate_prefix(std::string_view prefix, PrefixRole role) {
    const auto kind = role == PrefixRole::Heading ? StructureError::Kind::InvalidHeading
                                                  : StructureError::Kind::InvalidBullet;
    if (prefix.empty()) return std::unexpected(StructureError{kind, std::string(prefix), "it is empty"});
    if (prefix.find_first_of("\r\n") != std::string_view::npos)
        return std::unexpected(StructureError{kind, std::string(prefix), "it contains a line break"});
    return {};
}

// Each CR must be followed directly by LF: "a\r\nb" passes, while "a\rb", a final "\r" and the
// first CR of "\r\r\n" are bare. The search restarts after each CR, so every CR is looked at once.
bool has_bare_carriage_return(std::string_view text) {
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1))
        if (i + 1 >= text.size() || text[i + 1] != '\n') return true;
    return false;
}

// A bullet character takes one byte. Otherwise the digits and the one byte after them (the
// delimiter) are taken, capped at the line's end, and the blanks after that are skipped: "12. buy"
// gives "buy", "- [ ] x" gives "[ ] x".
std::string_view strip_list_marker(std::string_view line) {
    std::size_t i = 0;
    if (!line.empty() && (line[0] == '-' || line[0] == '*' || line[0] == '+')) {
        i = 1;
    } else {
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        i = std::min(i + 1, line.size());
    }
    while (i < line.size() && is_blank(line[i])) ++i;
    return line.substr(i);
}

// Without one to six hashes the whole line comes back, as it does when the hashes are not followed
// by a blank ("#tag"). A line of hashes alone has an empty title. A closing run is dropped only
// after a blank: "## Plans ##" gives "Plans", but "## C#" keeps "C#".
std::string_view heading_title(std::string_view body, const HeadingSpan& heading) {
    const std::string_view line = first_line(body.substr(marker_offset(body, heading.start, heading.end)));
    const std::size_t hashes = std::min(line.find_first_not_of('#'), line.size());
    if (hashes < 1 || hashes > 6) return line;
    if (hashes == line.size()) return {};
    if (!is_blank(line[hashes])) return line;
    std::string_view title = line.substr(hashes);
    while (!title.empty() && is_blank(title.front())) title.remove_prefix(1);
    title = trim_trailing_blanks(title);
    const std::size_t run_start = title.find_last_not_of('#');
    if (run_start == std::string_view::npos) return {};  // all of it is a closing run
    if (run_start + 1 < title.size() && is_blank(title[run_start]))
        title = trim_trailing_blanks(title.substr(0, run_start + 1));
    return title;
}

std::expected<Range, StructureError> find_heading_section(std::string_view body,
                                                          std::span<const HeadingSpan> headings,
                                                          const std::vector<std::string>& under) {
    Range current{0, body.size()};
    for (const std::string& prefix : under) {
        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const HeadingSpan& h = headings[i];
            if (!in_scope(body, {h.start, h.end}, current) || !matches(heading_title(body, h), prefix))
                continue;
            if (match)
                return std::unexpected(StructureError{StructureError::Kind::MultipleHeadings, prefix, {}});
            match = i;
        }
        if (!match) return std::unexpected(StructureError{StructureError::Kind::NoHeading, prefix, {}});
        const HeadingSpan& h = headings[*match];
        std::size_t end = body.size();
        for (std::size_t j = *match + 1; j < headings.size(); ++j) {
            if (headings[j].level <= h.level) {
                // The section stops at the start of that heading's line, so the heading's
                // indentation is left out.
                end = line_start_at(body, headings[j].start);
                break;
            }
        }
        current = Range{h.end, end};
    }
    return current;
}

// Every item in range is tried, nested ones too. A second match is refused rather than the first
// being taken.
std::expected<std::size_t, StructureError> find_unique_bullet(const LineIndex& lines,
                                                              std::span<const Range> items, Range range,
                                                              std::string_view prefix) {
    const std::string_view body = lines.text();
    std::optional<std::size_t> match;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!in_scope(body, items[i], range) || !matches(bullet_text(lines, items[i]), prefix)) continue;
        if (match)
            return std::unexpected(
                StructureError{StructureError::Kind::MultipleBullets, std::string(prefix), {}});
        match = i;
    }
    if (!match)
        return std::unexpected(StructureError{StructureError::Kind::NoBullet, std::string(prefix), {}});
    return *match;
}

// The first prefix is searched in `range`, and each later one within the text of the item found
// before it, so the path may reach a descendant at any depth.
std::expected<std::size_t, StructureError> find_bullet_path(const LineIndex& lines,
                                                            std::span<const Range> items, Range range,
                                                            const std::vector<std::string>& under_bullet) {
    std::size_t index = 0;
    for (std::size_t k = 0; k < under_bullet.size(); ++k) {
        if (k > 0) range = bullet_text_range(lines, items[index]);
        auto found = find_unique_bullet(lines, items, range, under_bullet[k]);
        if (!found) return std::unexpected(found.error());
        index = *found;
    }
    return index;
}

// The range starts after the marker and its blanks and ends with the item, so it takes in nested
// items but not the item's own marker.
Range bullet_text_range(const LineIndex& body_lines, Range item) {
    const std::size_t m = marker_offset(body_lines.text(), item.start, item.end);
    const std::string_view line = body_lines.rest_of_line(m);
    const std::string_view text = strip_list_marker(line);
    return Range{m + (line.size() - text.size()), item.end};
}

// With no bullet path the heading section is the scope; otherwise the scope is the text range of
// the bullet that the path finds.
std::expected<Range, StructureError> locate_scope(const LineIndex& lines, const Outline& outline,
                                                  const Scope& scope) {
    auto section = find_heading_section(lines.text(), outline.headings, scope.under);
    if (!section || scope.under_bullet.empty()) return section;
    auto index = find_bullet_path(lines, outline.items, *section, scope.under_bullet);
    if (!index) return std::unexpected(index.error());
    return bullet_text_range(lines, outline.items[*index]);
}

}  // namespace plonte
