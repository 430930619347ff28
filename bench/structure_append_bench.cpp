// Placed edits of a large note against one parse of the same note.
//   structure_append_bench time [RUNS]   median wall times
//   structure_append_bench MODE          one run of MODE (gen, parse, events,
//                                        section, text, bullet, remove, check), for
//                                        counting instructions
#include <cmark.h>

#include <cstdio>
#include <cstdlib>
#include <ratio>
#include <string>
#include <string_view>
#include <utility>

#include "spawn_timer.hpp"
#include "structure/internal.hpp"

namespace {

// About 1 MB: 5,000 level-2 sections of four bullets, a task and a
// paragraph each.
std::string make_note() {
    // Each section's number is zero-padded to five digits, so every heading and item has the same
    // width and "Section 02500" matches only one heading.
    std::string note = "# Journal\n\n";
    // The longest formatted line is well under 160 bytes.
    char line[160];
    for (int s = 0; s < 5000; ++s) {
        std::snprintf(line, sizeof line, "## Section %05d\n\n", s);
        note += line;
        for (int b = 0; b < 4; ++b) {
            std::snprintf(line, sizeof line, "- item %05d-%d with a few words of text\n", s, b);
            note += line;
        }
        std::snprintf(line, sizeof line, "- [ ] task %05d to do\n", s);
        note += line;
        note += "\nA paragraph of prose after the list.\n\n";
    }
    return note;
}

// Aims at section 2500, the middle of the 5,000. kBullet also names "item 02500-3", the last of
// that section's four bullets.
const plonte::Scope kSection{{"Section 02500"}, {}, plonte::BulletIndent::Tab};
const plonte::Scope kBullet{{"Section 02500"}, {"item 02500-3"}, plonte::BulletIndent::Tab};

// Returns a non-zero figure when MODE ran: 1 for parse, the event count for events, and the
// result's size for the edits. It returns 0 for an unknown mode or a task that was not checked,
// and main treats 0 as failure.
std::size_t run(std::string_view mode, const std::string& note) {
    if (mode == "parse") {
        cmark_node* doc = cmark_parse_document(note.data(), note.size(), CMARK_OPT_SOURCEPOS);
        cmark_node_free(doc);
        return 1;
    }
    if (mode == "events") {
        struct Count final : plonte::MdEventSink {
            std::size_t n = 0;
            void event(const plonte::MdEvent&) override { ++n; }
        } count;
        plonte::EditMemory memory;
        plonte::parse_markdown(memory, plonte::LineIndex(memory, note), count);
        return count.n;
    }
    if (mode == "section") return plonte::append_entry(note, "- new entry", kSection)->size();
    // Plain text would continue the section's last paragraph: the second layout places it.
    if (mode == "text") return plonte::append_entry(note, "new entry", kSection)->size();
    if (mode == "bullet") return plonte::append_entry(note, "- new entry", kBullet)->size();
    if (mode == "remove") return plonte::remove_bullet(note, "item 02500-1", kSection)->size();
    if (mode == "check") {
        // set_task_state_in_place changes its argument, so each call works on a fresh copy of the
        // note. That copy is part of the timed work.
        std::string copy = note;
        return plonte::set_task_state_in_place(copy, "task 02500", kSection, true).value() ? copy.size() : 0;
    }
    return 0;
}

double median_ms(std::string_view mode, const std::string& note, int runs) {
    return bench::median_call_time<std::milli>(runs, [&](int) {
        // Storing the result in a volatile makes each call's result be written out.
        volatile std::size_t sink = run(mode, note);
        (void)sink;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string note = make_note();
    const std::string_view mode = argc > 1 ? argv[1] : "time";
    if (mode != "time") {
        // "gen" only builds the note and exits 0, which gives the cost of make_note alone. Any
        // other mode, an unknown name included, exits 1 when run returns 0.
        if (mode != "gen" && run(mode, note) == 0) return 1;
        return 0;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    // The outline is built once, only to print the heading and bullet counts. memory must outlive
    // lines and the builder that use it.
    plonte::EditMemory memory;
    const plonte::LineIndex lines(memory, note);
    plonte::OutlineBuilder outline_builder(memory, lines);
    plonte::parse_markdown(memory, lines, outline_builder);
    const plonte::Outline outline = outline_builder.take();
    std::printf("note: %zu bytes, %zu headings, %zu bullets; median of %d runs\n", note.size(),
                outline.headings.size(), outline.items.size(), runs);
    // The plain cmark parse is the unit for the rows below: an edit taking 45 ms against a 30 ms
    // parse prints 1.50 parses.
    const double parse = median_ms("parse", note, runs);
    std::printf("%-34s %9.2f ms  %5.2f parses\n", "cmark parse", parse, 1.0);
    const std::pair<const char*, const char*> rows[] = {
        {"events", "parse to events (adapter)"}, {"section", "append under a heading"},
        {"text", "append text under a heading"}, {"bullet", "append under heading and bullet"},
        {"remove", "remove a bullet"},           {"check", "check a task"},
    };
    for (const auto& [m, label] : rows) {
        const double t = median_ms(m, note, runs);
        std::printf("%-34s %9.2f ms  %5.2f parses\n", label, t, t / parse);
    }
    return 0;
}
