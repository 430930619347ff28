// Splitting a note into byte order mark, frontmatter block and body, and
// joining the pieces again.
#include "frontmatter/internal.hpp"

namespace plonte {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Lines cut after every line feed, each keeping its terminator.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::size_t len = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, len));
        text.remove_prefix(len);
    }
    return lines;
}

// A lone CR can only end the text's last line, so "---\r" needs no check of
// its position.
bool is_closing_fence(std::string_view line) {
    return line == "---" || line == "---\n" || line == "---\r\n" || line == "---\r";
}

}  // namespace

NoteParts parse_note(std::string_view text) {
    NoteParts parts;
    if (text.size() > 2 && text.starts_with(byte_order_mark)) {
        parts.prefix = byte_order_mark;
        text.remove_prefix(byte_order_mark.size());
    }
    const std::vector<std::string_view> lines = split_lines(text);
    if (lines.empty() || (lines[0] != "---\n" && lines[0] != "---\r\n")) {
        parts.body = text;
        return parts;
    }
    for (std::size_t close = 1; close < lines.size(); ++close) {
        if (!is_closing_fence(lines[close])) continue;
        FrontmatterBlock block;
        block.open = lines[0];
        block.close = lines[close];
        std::size_t consumed = lines[0].size() + lines[close].size();
        std::vector<std::string> inner;
        for (std::size_t i = 1; i < close; ++i) {
            inner.emplace_back(lines[i]);
            consumed += lines[i].size();
        }
        block.entries = read_block_entries(std::move(inner));
        parts.frontmatter = std::move(block);
        parts.body = text.substr(consumed);
        return parts;
    }
    parts.body = text;
    return parts;
}

std::string render_note(const NoteParts& parts) {
    std::string out = parts.prefix;
    if (parts.frontmatter) {
        const FrontmatterBlock& block = *parts.frontmatter;
        out += block.open;
        for (const BlockEntry& entry : block.entries) {
            if (const auto* line = entry.as_line()) {
                out += line->text;
            } else {
                for (const std::string& l : entry.as_property()->lines) out += l;
            }
        }
        out += block.close;
    }
    out += parts.body;
    return out;
}

bool has_frontmatter(std::string_view text) { return parse_note(text).frontmatter.has_value(); }

std::size_t body_offset(std::string_view text) {
    return text.size() - parse_note(text).body.size();
}

FrontmatterBlock& get_or_insert_block(NoteParts& parts) {
    if (!parts.frontmatter) parts.frontmatter = FrontmatterBlock{"---\n", {}, "---\n"};
    return *parts.frontmatter;
}

std::string_view block_line_ending(const FrontmatterBlock& block) {
    return block.open.ends_with("\r\n") ? "\r\n" : "\n";
}

}  // namespace plonte
