// Whether a fenced code block or an HTML block is closed by its last line:
// one that is not runs on to its container's end, which a placed append must
// not write into and a removal must keep whole.
#include <algorithm>
#include <array>

#include "structure/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Lowers only the ASCII letters of a copy, so the tag names below match in any case while other
// bytes stay as they are.
std::string ascii_lowered(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), ascii_lower);
    return out;
}

bool starts_with_ascii_letter(std::string_view text) {
    return !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// Drops one trailing LF, then one CR, and returns what follows the last remaining line break; for
// example "<pre>\nx</pre>\n" gives "x</pre>", and a one-line span is returned whole.
std::string_view html_last_line(std::string_view span) {
    if (span.ends_with('\n')) span.remove_suffix(1);
    if (span.ends_with('\r')) span.remove_suffix(1);
    const std::size_t i = span.find_last_of("\r\n");
    return i == std::string_view::npos ? span : span.substr(i + 1);
}

}  // namespace

// Only the first line is looked at. The four raw-text tags match case-insensitively, and only when
// the name ends the line or is followed by whitespace or '>', so "<prefix" is not taken for
// "<pre". The remaining kinds match the raw line, and any other start gives nullopt.
std::optional<std::string_view> html_closer(std::string_view span) {
    const std::string_view line = first_line(span);
    const std::string lower = ascii_lowered(line);
    constexpr std::array<std::pair<std::string_view, std::string_view>, 4> tags = {{
        {"<script", "</script>"},
        {"<pre", "</pre>"},
        {"<style", "</style>"},
        {"<textarea", "</textarea>"},
    }};
    for (const auto& [open, closer] : tags) {
        if (!lower.starts_with(open)) continue;
        if (lower.size() == open.size() ||
            std::string_view("\t\v\f\r >").find(lower[open.size()]) != std::string_view::npos)
            return closer;
    }
    if (line.starts_with("<!--")) return "-->";
    if (line.starts_with("<?")) return "?>";
    if (line.starts_with("<![CDATA[")) return "]]>";
    if (line.starts_with("<!") && starts_with_ascii_letter(line.substr(2))) return ">";
    return std::nullopt;
}

// The fence character and the opening run are read from the span's first bytes. For example,
// "```\ncode\n```\n" at item_column 0 gives an opening run of 3 and a last line of "```", so the
// fence is closed; a "```" last line under a "````" opening is too short to close it.
bool fence_closed(std::string_view body, const ContainedSpan& f) {
    std::string_view text = span_text(body, f.start, f.end);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    const std::size_t last_break = text.find_last_of("\r\n");
    if (last_break == std::string_view::npos) return false;  // only the opening fence line
    std::string_view last = text.substr(last_break + 1);
    const char fence = text.front();
    const std::size_t opening_run = std::min(text.find_first_not_of(fence), text.size());
    const std::size_t indent = std::min(last.find_first_not_of(" \t"), last.size());
    // A last line indented more than three columns past the item's column is content, not a
    // closing fence.
    if (column_width(last.substr(0, indent)) > f.item_column + 3) return false;
    last.remove_prefix(indent);
    while (!last.empty() && is_blank(last.back())) last.remove_suffix(1);
    return last.size() >= opening_run && last.find_first_not_of(fence) == std::string_view::npos;
}

// A block whose first line names no closer counts as closed. A one-line block is checked against
// its own line.
bool html_unclosed(std::string_view span) {
    const std::optional<std::string_view> closer = html_closer(span);
    return closer && ascii_lowered(html_last_line(span)).find(*closer) == std::string::npos;
}

}  // namespace plonte
