// What the structure fuzz targets share: the reading of their input, scopes
// and match texts built from the note's own headings and bullets (random ones
// would almost never match), and the checks common to every edit.
#pragma once

#include <algorithm>

#include "frontmatter/frontmatter.hpp"
#include "fuzz_input.hpp"
#include "structure/internal.hpp"
#include "support/parsed.hpp"

namespace plonte::fuzz {

inline constexpr std::string_view sample_entries[] = {
    "- entry", "plain text", "- [ ] task", "# Heading", "1. item",    "> quote",
    "```",     "<!--",       "    code",   "a\nb",      "- a\r\n- b", "   ",
};

inline std::string prefix_of(std::string_view text, Controls& controls) {
    if (text.empty()) return "x";
    return std::string(text.substr(0, 1 + controls.below(text.size())));
}

// The note's body, with its line index and outline.
struct NoteView : test_support::ParsedBody {
    explicit NoteView(std::string_view note)
        : ParsedBody(note.substr(body_offset(note))), body(lines.text()) {}
    std::string_view body;

    std::string heading_prefix(Controls& controls) const {
        if (outline.headings.empty()) return "x";
        const auto& heading = outline.headings[controls.below(outline.headings.size())];
        return prefix_of(heading_title(body, heading), controls);
    }
    std::string bullet_prefix(Controls& controls) const {
        if (outline.items.empty()) return "x";
        Range text = bullet_text_range(lines, outline.items[controls.below(outline.items.size())]);
        return prefix_of(body.substr(text.start, text.end - text.start), controls);
    }
    // The text after a task's box, when the bullet looks like one.
    std::string task_prefix(Controls& controls) const {
        std::string bullet = bullet_prefix(controls);
        if (bullet.size() > 4 && bullet[0] == '[' && bullet[2] == ']')
            return prefix_of(std::string_view(bullet).substr(4), controls);
        return bullet;
    }
};

inline NoteView view_of(std::string_view note) { return NoteView(note); }

// The input of a structure target: the note (field 0), the control bytes
// (field 1) and the note's view; field 2, when present, is the entry or the
// match text.
struct StructureCase {
    StructureCase(const std::uint8_t* data, std::size_t size)
        : input(data, size), note(input.field(0)), controls(input.field(1)), view(view_of(note)) {}

    // Field 2, or a prefix that `prefix` takes from one of the note's bullets.
    std::string match(std::string (NoteView::*prefix)(Controls&) const) {
        return input.has(2) ? std::string(input.field(2)) : (view.*prefix)(controls);
    }

    Input input;
    std::string_view note;
    Controls controls;
    NoteView view;
};

inline Scope pick_scope(const NoteView& view, Controls& controls) {
    Scope scope;
    for (std::size_t n = controls.below(3); n > 0; --n) scope.under.push_back(view.heading_prefix(controls));
    for (std::size_t n = controls.below(3); n > 0; --n)
        scope.under_bullet.push_back(view.bullet_prefix(controls));
    scope.bullet_indent = controls.flag() ? BulletIndent::Spaces : BulletIndent::Tab;
    return scope;
}

inline void check_error(const StructureError& error) {
    check(!error.message().empty(), "empty structure error message");
}

inline void check_head_kept(std::string_view note, std::string_view result) {
    std::size_t offset = body_offset(note);
    check(body_offset(result) == offset && result.substr(0, offset) == note.substr(0, offset),
          "frontmatter changed", result);
}

inline std::size_t common_prefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

inline std::size_t common_suffix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

}  // namespace plonte::fuzz
