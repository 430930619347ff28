// A placed append leaves out only layouts that their parse would refuse, so
// it gives what trying every layout gives: the same bytes or the same
// refusal. Each input note is tried as it is and under a heading of its own,
// under each of its headings and bullets (and a scope the control bytes
// pick), with both indent units and each sample entry (or the entry of the
// input).
#include <string>
#include <vector>

#include "structure_input.hpp"
#include "support/skipped_layouts.hpp"

namespace {

using namespace plonte;
using namespace plonte::fuzz;

// Entries that start a paragraph, continue one, open a list, a task, an
// underline, indented text, a CR LF pair and a heading.
constexpr std::string_view layout_entries[] = {"plain", "two\nlines", "- new",  "[ ] x",
                                               "===",   "  led",      "a\r\nb", "# H"};

// Every append parses the note, so a longer note gets fewer scopes: one
// input stays quick whatever its size.
std::size_t scope_budget(std::size_t note_size) {
    return std::clamp<std::size_t>(32'768 / (note_size + 1), 2, 24);
}

std::vector<Scope> scopes_of(const NoteView& view, Controls& controls) {
    const std::size_t max_scopes = scope_budget(view.body.size());
    std::vector<Scope> scopes{pick_scope(view, controls)};
    for (const HeadingSpan& heading : view.outline.headings) {
        if (scopes.size() >= max_scopes) return scopes;
        scopes.push_back(Scope{{std::string(heading_title(view.body, heading))}, {}, BulletIndent::Tab});
    }
    for (const Range& item : view.outline.items) {
        if (scopes.size() >= max_scopes) return scopes;
        const Range text = bullet_text_range(view.lines, item);
        scopes.push_back(
            Scope{{}, {std::string(view.body.substr(text.start, text.end - text.start))}, BulletIndent::Tab});
    }
    return scopes;
}

void check_skips(std::string_view note, std::string_view entry, const Scope& scope) {
    const test_support::SkippedLayouts skipped = test_support::skipped_layouts(note, entry, scope);
    if (skipped.kept) fail("a layout refused unparsed is kept by its parse", *skipped.kept);
}

void check_note(std::string_view note, std::string_view input_entry, Controls& controls) {
    const NoteView view = view_of(note);
    for (Scope& scope : scopes_of(view, controls)) {
        for (const BulletIndent unit : {BulletIndent::Tab, BulletIndent::Spaces}) {
            scope.bullet_indent = unit;
            if (!input_entry.empty()) {
                check_skips(note, input_entry, scope);
                continue;
            }
            for (const std::string_view entry : layout_entries) check_skips(note, entry, scope);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::string_view note = input.field(0);
    Controls controls(input.field(1));
    // As the append runner gives it: without line breaks at the end.
    std::string_view entry = input.field(2);
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.remove_suffix(1);
    if (input.has(2) && entry.empty()) return 0;
    check_note(note, entry, controls);
    // Under a heading, the note's own blocks lie in a section.
    const std::string wrapped = "# Wrap\n\n" + std::string(note);
    check_note(wrapped, entry, controls);
    return 0;
}
