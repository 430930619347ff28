// Splitting a note into byte order mark, frontmatter block and body, and
// joining the pieces again.
#include "frontmatter/internal.hpp"

namespace plonte {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The line that starts at `pos`, with its line feed.
std::string_view line_at(std::string_view text, std::size_t pos) {
    const std::size_t lf = text.find('\n', pos);
    return text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf + 1 - pos);
}

// A lone CR can only end the text's last line, so "---\r" needs no check of
// its position.
bool is_closing_fence(std::string_view line) {
    return line == "---" || line == "---\n" || line == "---\r\n" || line == "---\r";
}

// Where a note's pieces lie: the byte order mark is [0, prefix), the block
// [prefix, body) when there is one, the body [body, end). Lines are looked at
// only up to the closing fence.
struct Layout {
    std::size_t prefix = 0;
    std::size_t body = 0;
    bool has_block = false;
};

Layout layout_of(std::string_view text) {
    Layout layout;
    if (text.size() > 2 && text.starts_with(byte_order_mark)) layout.prefix = byte_order_mark.size();
    layout.body = layout.prefix;
    const std::string_view open = line_at(text, layout.prefix);
    if (open != "---\n" && open != "---\r\n") return layout;
    for (std::size_t pos = layout.prefix + open.size(); pos < text.size();) {
        const std::string_view line = line_at(text, pos);
        pos += line.size();
        if (is_closing_fence(line)) {
            layout.body = pos;
            layout.has_block = true;
            break;
        }
    }
    return layout;
}

std::size_t rendered_size(const NoteParts& parts) {
    std::size_t size = parts.prefix.size() + parts.body.size();
    if (parts.frontmatter) {
        const FrontmatterBlock& block = *parts.frontmatter;
        size += block.open.size() + block.close.size();
        for (const BlockEntry& entry : block.entries) {
            if (const auto* line = entry.as_line()) {
                size += line->text.size();
            } else {
                for (const std::string& l : entry.as_property()->lines) size += l.size();
            }
        }
    }
    return size;
}

}  // namespace

NoteParts parse_note(std::string_view text) {
    NoteHead head = parse_note_head(text);
    head.parts.body = head.body;
    return std::move(head.parts);
}

NoteHead parse_note_head(std::string_view text) {
    const Layout layout = layout_of(text);
    NoteHead head;
    head.parts.prefix = text.substr(0, layout.prefix);
    head.body = text.substr(layout.body);
    if (!layout.has_block) return head;
    FrontmatterBlock block;
    const std::string_view open = line_at(text, layout.prefix);
    block.open = open;
    std::vector<std::string> inner;
    std::size_t pos = layout.prefix + open.size();
    for (std::string_view line = line_at(text, pos); pos + line.size() < layout.body;
         line = line_at(text, pos)) {
        inner.emplace_back(line);
        pos += line.size();
    }
    block.close = text.substr(pos, layout.body - pos);
    block.entries = read_block_entries(std::move(inner));
    head.parts.frontmatter = std::move(block);
    return head;
}

std::string render_note(const NoteParts& parts) { return render_note_head(parts, {}); }

std::string render_note_head(const NoteParts& head, std::string_view body) {
    std::string out;
    out.reserve(rendered_size(head) + body.size());
    out += head.prefix;
    if (head.frontmatter) {
        const FrontmatterBlock& block = *head.frontmatter;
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
    out += head.body;
    out += body;
    return out;
}

bool has_frontmatter(std::string_view text) { return layout_of(text).has_block; }

std::size_t body_offset(std::string_view text) { return layout_of(text).body; }

FrontmatterBlock& get_or_insert_block(NoteParts& parts) {
    if (!parts.frontmatter) parts.frontmatter = FrontmatterBlock{"---\n", {}, "---\n"};
    return *parts.frontmatter;
}

std::string_view block_line_ending(const FrontmatterBlock& block) {
    return block.open.ends_with("\r\n") ? "\r\n" : "\n";
}

}  // namespace plonte
