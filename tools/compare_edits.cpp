// Driver of tools/compare-edits: runs the structure edits over a fixed, seeded
// corpus and prints one line per case, "ID<TAB>ok HASH" or "ID<TAB>err MESSAGE".
// Built against one checkout's plonte_core; it may use only the public header
// structure/structure.hpp, so the same source compiles against older and newer
// checkouts and two runs can be compared line by line.
//
//   compare_edits --commonmark FILE [--notes N] [--seed S] [--folder DIR]...
//                 [--part K/M] [--show ID]
//
// --part K/M runs only the inputs whose index is K modulo M (the script runs
// parts in parallel); --show ID prints the note, the parameters and the full
// result of one case instead.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "structure/structure.hpp"

namespace {

using plonte::BulletIndent;
using plonte::Scope;

// id starts every case id of this input and must hold no ':', since --show finds the input by the
// part of a case id before its first ':'.
struct Input {
    std::string id;
    std::string text;
};

// ---- Inputs ----------------------------------------------------------------

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps carriage returns, so CRLF notes reach the edits unchanged. A failure exits
    // with status 2, as bad options do.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "compare_edits: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each line keeps its '\n', and a last line without one is kept as it is. An empty text gives no
// lines, and "a\n" gives one line, with no empty line after it.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The next search starts past the inserted text, so a replacement that contains the searched text
// is not replaced again.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The examples of the CommonMark file: between a line of 32 backticks plus
// " example" and a line of 32 backticks, the Markdown before the "." line.
std::vector<std::string> commonmark_examples(const std::string& path) {
    // inside is true between the opening and the closing fence. markdown stays true until the "."
    // line, and everything after that line up to the closing fence is skipped.
    const std::string fence(32, '`');
    std::vector<std::string> examples;
    bool inside = false, markdown = false;
    std::string current;
    for (const std::string& line : split_lines(read_file(path))) {
        std::string_view bare = line;
        // Fences and the "." line are compared without their line break, but the Markdown lines
        // are kept with theirs.
        if (bare.ends_with('\n')) bare.remove_suffix(1);
        if (!inside && bare == fence + " example") {
            inside = markdown = true;
            current.clear();
        } else if (inside && bare == fence) {
            inside = false;
            // Each occurrence of that three-byte sequence in an example becomes a real tab before
            // the example is stored.
            examples.push_back(replace_all(current, "\xE2\x86\x92", "\t"));
        } else if (inside && markdown && bare == ".") {
            markdown = false;
        } else if (inside && markdown) {
            current += line;
        }
    }
    return examples;
}

// The prefix is added only when a character follows a line start, so no prefix is left dangling
// after a final '\n', and an empty text stays empty.
std::string indent_lines(std::string_view text, std::string_view first, std::string_view rest) {
    std::string out;
    bool at_start = true, first_line = true;
    for (char c : text) {
        if (at_start) {
            out += first_line ? first : rest;
            first_line = false;
        }
        out += c;
        at_start = c == '\n';
    }
    return out;
}

// Each example alone and set in the places a note puts text: under a heading,
// as a list item's content, and between bullets under headings.
std::vector<Input> commonmark_inputs(const std::string& path) {
    // Each example gives five inputs: alone, and four wrapped forms. For example, the third
    // example yields "cm3", "cm3.w1" ... "cm3.w4". The two-space and tab indents make the example
    // continue the list item before it.
    std::vector<Input> inputs;
    const std::vector<std::string> examples = commonmark_examples(path);
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const std::string& ex = examples[i];
        const std::string id = "cm" + std::to_string(i + 1);
        inputs.push_back({id, ex});
        inputs.push_back({id + ".w1", "# Top\n\n" + ex});
        inputs.push_back({id + ".w2", "- item\n" + indent_lines(ex, "  ", "  ")});
        inputs.push_back({id + ".w3", "# Top\n\n- [ ] task\n" + indent_lines(ex, "\t", "\t")});
        inputs.push_back({id + ".w4", "# Log\n- first\n- [ ] second\n\n## Sub\n" + ex +
                                          "\n## Next\n- third\n\t- fourth\n"});
    }
    return inputs;
}

// splitmix64: the same sequence on every platform and library.
struct Random {
    // The whole generator state. Seeding it with the same value reproduces every later note.
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be positive. The modulo makes the pick only close to uniform, which is enough here,
    // since only reproducibility counts.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }
};

// Few, overlapping words, so that prefixes often match more than once.
const char* const kWords[] = {"Plan", "Plans", "Log",  "Ideas", "Tasks",  "Notes",    "apple", "apricot",
                              "Sow",  "Herb",  "beta", "x",     "Plan B", "Log book", "café",  "[ ] odd"};

// One to three words, since below(3) adds zero, one or two more.
std::string words(Random& r) {
    std::string out = r.pick(kWords);
    for (int n = r.below(3); n > 0; --n) out += std::string(" ") + r.pick(kWords);
    return out;
}

// Every choice comes from r in a fixed order, so one seed yields the same notes on each run. Any
// added or reordered draw changes every later note. Block kinds 0–2 and 3–5 each get three chances
// in twelve, and kind 11 falls to the default.
std::string generated_note(Random& r) {
    std::string note;
    if (r.chance(10)) note += r.chance(50) ? "\n" : " \n\t\n";
    const int blocks = 1 + r.below(12);
    for (int b = 0; b < blocks; ++b) {
        switch (r.below(12)) {
            case 0:
            case 1:
            case 2: {  // ATX heading, sometimes indented or closed
                // A third of the headings get 0 to 3 leading spaces. The rest get none.
                note += std::string(static_cast<std::size_t>(r.below(3) == 0 ? r.below(4) : 0), ' ');
                // One to six '#'.
                note += std::string(static_cast<std::size_t>(1 + r.below(6)), '#');
                // 5% of headings stay empty, and 15% of the rest get a closing "##".
                note += r.chance(5) ? "\n" : " " + words(r) + (r.chance(15) ? " ##" : "") + "\n";
                break;
            }
            case 3:
            case 4:
            case 5: {  // list, nested with spaces or tabs, tight or loose
                const char* const markers[] = {"-", "-", "*", "+", "1.", "2)"};
                const char* const units[] = {"  ", "    ", "\t", "   "};
                const std::string marker = r.pick(markers);
                const std::string unit = r.pick(units);
                const bool loose = r.chance(25);
                int depth = 0;
                // Depth changes by at most one per item and is held between 0 and 3, as the clamp
                // below shows.
                for (int items = 1 + r.below(6); items > 0; --items) {
                    std::string line;
                    for (int d = 0; d < depth; ++d) line += unit;
                    line += marker;
                    if (r.chance(5)) {
                        note += line + "\n";  // empty item
                    } else {
                        line += r.chance(10) ? "\t" : " ";
                        // A draw of 0 or 1 gives an open box, 2 and 3 give the two checked
                        // spellings, and 4–9 give no box.
                        const int box = r.below(10);
                        if (box < 2) line += "[ ] ";
                        if (box == 2) line += "[x] ";
                        if (box == 3) line += "[X] ";
                        note += line + words(r) + "\n";
                        // The continuation line is indented two spaces per depth plus two,
                        // whatever indent unit the list uses.
                        if (r.chance(10))
                            note +=
                                std::string(static_cast<std::size_t>(2 + depth * 2), ' ') + words(r) + "\n";
                    }
                    if (loose) note += "\n";
                    depth = std::max(0, std::min(depth + r.below(3) - 1, 3));
                }
                break;
            }
            case 6:  // paragraph
                note += words(r) + "\n";
                if (r.chance(40)) note += words(r) + "\n";
                break;
            // scan knows nothing of fences, so these two lines still become a bullet and a heading
            // mark. The edits are then also aimed at text inside code.
            case 7: {  // fenced code, sometimes never closed
                const std::string fence = r.chance(70) ? "```" : "~~~";
                note += fence + (r.chance(30) ? "md" : "") + "\n- not a bullet\n# not a heading\n";
                if (r.chance(85)) note += fence + "\n";
                break;
            }
            // Indented four spaces: scan takes the first line as a bullet with indent 4, and skips
            // the second, since a heading may lead with three blanks at most.
            case 8:  // indented code
                note += "    - code\n    # code\n";
                break;
            case 9:  // block quote
                note += "> " + words(r) + "\n> - quoted " + words(r) + "\n";
                break;
            case 10:  // HTML block
                note += r.chance(50) ? "<div>\n- inside\n</div>\n" : "<!-- " + words(r) + "\n-->\n";
                // Without the blank line the HTML block swallows the lines that follow it.
                if (r.chance(80)) note += "\n";  // else it runs on over what follows
                break;
            default: note += r.chance(50) ? "\n" : "  \n";
        }
        if (r.chance(30)) note += "\n";
    }
    if (r.chance(10) && note.ends_with('\n')) note.pop_back();  // no final line break
    // CRLF notes: scan's rstrip drops the '\r', so their marks match those of the LF form.
    if (r.chance(10)) note = replace_all(note, "\n", "\r\n");
    return note;
}

std::vector<Input> folder_inputs(const std::vector<std::string>& folders) {
    std::vector<Input> inputs;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders[f]))
            if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size(); ++i)
            inputs.push_back(
                {"f" + std::to_string(f + 1) + "." + std::to_string(i + 1), read_file(files[i])});
    }
    return inputs;
}

// ---- Cases -----------------------------------------------------------------

// A heading or bullet found by a line scan: its text, the prefixes tried, the
// heading level or bullet indent, and for a bullet its heading and parent.
struct Mark {
    // For a heading, the title without its hashes or closing sequence. For a bullet, everything
    // after the marker and its blanks.
    std::string text;
    std::vector<std::string> prefixes;
    std::string task;  // text past the box, for a task bullet
    // The heading level (1–6), or the bullet's indent in columns.
    int level = 0;
    // Index of the enclosing heading in the headings list, -1 before any heading.
    int heading = -1;
    // Index into the same list as this mark: the nearest enclosing heading of lower level, or the
    // nearest earlier bullet under the same heading with a smaller indent.
    int parent = -1;
};

// Strips trailing spaces, tabs, carriage returns and line feeds. Leading blanks stay.
std::string rstrip(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Up to three lookups, longest first: the whole text, its first word when that is shorter, and its
// first character when that is shorter still. For example, "Plan B" gives "Plan B", "Plan", "P",
// while "x" gives only "x". An empty text gives none.
std::vector<std::string> prefixes_of(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    out.push_back(text);
    const std::string word = text.substr(0, text.find_first_of(" \t"));
    if (word != text) out.push_back(word);
    std::size_t one = 1;
    while (one < text.size() && (static_cast<unsigned char>(text[one]) & 0xC0) == 0x80) ++one;
    if (one < word.size()) out.push_back(text.substr(0, one));
    return out;
}

// Tabs advance to the next multiple of four: "\t  " is 6 columns, "  \t" is 4.
int columns(std::string_view lead) {
    int col = 0;
    for (char c : lead) col = c == '\t' ? col + 4 - col % 4 : col + 1;
    return col;
}

// A line-by-line scan, not a Markdown parser: it does not see fences, quotes, code or HTML.
// Headings and bullets are both appended in note order, and that order fixes each case's indices.
void scan(const std::string& note, std::vector<Mark>& headings, std::vector<Mark>& bullets) {
    int heading = -1;
    for (const std::string& raw : split_lines(note)) {
        const std::string line = rstrip(raw);
        const std::size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(lead);
        const std::size_t hashes = rest.find_first_not_of('#');
        // At most three leading blanks and one to six '#' followed by a blank. A line of only
        // hashes gives npos from find_first_not_of, fails the "at most six" test and is not taken
        // as a heading.
        if (lead <= 3 && hashes >= 1 && hashes <= 6 &&
            (hashes == rest.size() || rest[hashes] == ' ' || rest[hashes] == '\t')) {
            Mark h;
            // A closing run of '#' is dropped only after a blank: in "## Log book ##" the last
            // non-'#' is the space, so the title is "Log book".
            std::string title = rstrip(rest.substr(std::min(hashes + 1, rest.size())));
            const std::size_t close = title.find_last_not_of('#');
            if (close != std::string::npos && close + 1 < title.size() &&
                (title[close] == ' ' || title[close] == '\t'))
                title = rstrip(title.substr(0, close));
            h.text = title.substr(std::min(title.find_first_not_of(" \t"), title.size()));
            h.prefixes = prefixes_of(h.text);
            h.level = static_cast<int>(hashes);
            // Walks from the last heading up its parents to the first of lower level. Levels 1, 2,
            // 3 then 2 give the new heading the level-1 heading as parent.
            for (int p = heading; p >= 0; p = headings[static_cast<std::size_t>(p)].parent)
                if (headings[static_cast<std::size_t>(p)].level < h.level) {
                    h.parent = p;
                    break;
                }
            heading = static_cast<int>(headings.size());
            headings.push_back(std::move(h));
            continue;
        }
        std::size_t marker = 0;
        if (rest[0] == '-' || rest[0] == '*' || rest[0] == '+') {
            marker = 1;
        } else {
            while (marker < rest.size() && marker < 9 && rest[marker] >= '0' && rest[marker] <= '9') ++marker;
            if (marker == 0 || marker == rest.size() || (rest[marker] != '.' && rest[marker] != ')'))
                continue;
            ++marker;
        }
        // The marker must end the line or be followed by a blank, so "---" or "-x" is not a
        // bullet, while a lone "-" is a bullet with empty text.
        if (marker < rest.size() && rest[marker] != ' ' && rest[marker] != '\t') continue;
        Mark b;
        const std::size_t text = rest.find_first_not_of(" \t", marker);
        b.text = text == std::string_view::npos ? "" : std::string(rest.substr(text));
        b.prefixes = prefixes_of(b.text);
        // Any single character between the brackets counts as a box. task holds the text past the
        // box and its blanks.
        if (b.text.size() >= 3 && b.text[0] == '[' && b.text[2] == ']')
            b.task = b.text.substr(std::min(b.text.find_first_not_of(" \t", 3), b.text.size()));
        b.level = columns(std::string_view(line).substr(0, lead));
        b.heading = heading;
        // The search for a parent stops at the first earlier bullet that lies under another
        // heading.
        for (int p = static_cast<int>(bullets.size()) - 1; p >= 0; --p) {
            const Mark& q = bullets[static_cast<std::size_t>(p)];
            if (q.heading != heading) break;
            if (q.level < b.level) {
                b.parent = p;
                break;
            }
        }
        bullets.push_back(std::move(b));
    }
}

// Entries cover line breaks, CRLF, list markers, task boxes, leading spaces and tabs, a heading, a
// fence, a quote, indented code and a blank-only text. When not all entries are tried, only the
// first two are.
const char* const kEntries[] = {
    "plain text",
    "- item",
    "- [ ] task",
    "first line\nsecond line",
    "- a\n- b",
    "  - led by spaces",
    "\t- led by tab",
    "# x",
    "```",
    "> quote",
    "    indented",
    " \t ",
    "one\r\ntwo",
    "* [x] done\n  - child",
    "1. numbered",
};

// The order must match the ops table in show, which is indexed by the value.
enum class Op { Append, Remove, Check, Uncheck };

// id encodes the input and all parameters, and is what --show looks up.
struct Case {
    std::string id;
    Op op;
    Scope scope;
    std::string text;  // the entry or the match
};

// Every case of one note, in a fixed order, each with an id that names its
// parameters by the indices of the scan: "u=3.1" is heading 3 by its prefix 1,
// "b=2.0+5.0" the path of bullet 2 then bullet 5 by their whole texts. All the
// entries are tried where every prefix is a whole text; elsewhere only the
// lookup differs, so two entries do.
void for_each_case(const Input& input, const std::function<void(const Case&)>& run) {
    // The case list depends only on the note's text, so the same note always expands to the same
    // ids in the same order.
    std::vector<Mark> headings, bullets;
    scan(input.text, headings, bullets);

    // Both indents are tried only when the scope targets a bullet and all entries are tried.
    // Otherwise one pass runs with BulletIndent::Tab and no ":tab" suffix.
    auto appends = [&](const std::string& id, const Scope& scope, bool all) {
        const std::size_t count = all ? std::size(kEntries) : 2;
        for (BulletIndent indent : {BulletIndent::Tab, BulletIndent::Spaces}) {
            std::string unit;
            if (!scope.under_bullet.empty()) unit = indent == BulletIndent::Tab ? ":tab" : ":spaces";
            Scope s = scope;
            s.bullet_indent = indent;
            for (std::size_t e = 0; e < count; ++e)
                run({id + ":append:e=" + std::to_string(e) + unit, Op::Append, s, kEntries[e]});
            if (unit.empty() || !all) break;  // the indent matters only for a whole bullet path
        }
    };
    // Is bullet b inside the section of heading h (the whole note for -1)?
    auto inside = [&](const Mark& b, int h) {
        // True when h is the bullet's heading or one of its ancestors. With h = -1 the loop is
        // skipped and every bullet counts. A bullet before any heading is inside no heading's
        // section.
        for (int at = b.heading; at >= 0 && h >= 0; at = headings[static_cast<std::size_t>(at)].parent)
            if (at == h) return true;
        return h < 0;
    };
    auto id_of = [](std::size_t index, std::size_t prefix) {
        return std::to_string(index) + "." + std::to_string(prefix);
    };

    // whole marks a path whose every lookup is a full heading text. Only such paths get bullet
    // cases and the full set of entries.
    struct Path {
        std::string id;
        std::vector<std::string> under;
        int heading;  // the innermost heading, -1 for the whole note
        bool whole;
    };
    // The first path has no heading lookup and covers the whole note.
    std::vector<Path> paths{{"-", {}, -1, true}};
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const Mark& mark = headings[h];
        for (std::size_t p = 0; p < mark.prefixes.size(); ++p)
            paths.push_back({id_of(h, p), {mark.prefixes[p]}, static_cast<int>(h), p == 0});
        // A second path reaches the heading through its parent, both by full text.
        if (mark.parent >= 0 && !mark.prefixes.empty()) {
            const Mark& parent = headings[static_cast<std::size_t>(mark.parent)];
            if (!parent.prefixes.empty())
                paths.push_back({id_of(static_cast<std::size_t>(mark.parent), 0) + "+" + id_of(h, 0),
                                 {parent.prefixes[0], mark.prefixes[0]},
                                 static_cast<int>(h),
                                 true});
        }
    }

    for (const Path& path : paths) {
        const std::string base = input.id + ":u=" + path.id;
        Scope scope;
        scope.under = path.under;
        appends(base, scope, path.whole);
        // A path by heading prefix differs only in lookup, so it gets just the two appends.
        if (!path.whole) continue;
        for (std::size_t b = 0; b < bullets.size(); ++b) {
            const Mark& mark = bullets[b];
            if (!inside(mark, path.heading)) continue;
            for (std::size_t p = 0; p < mark.prefixes.size(); ++p) {
                Scope in_bullet = scope;
                // Appends under the bullet by each of its prefixes, with every entry only for the
                // full text. The same prefix is used to remove the bullet from the heading's
                // scope.
                in_bullet.under_bullet = {mark.prefixes[p]};
                appends(base + ":b=" + id_of(b, p), in_bullet, p == 0);
                run({base + ":remove:m=" + id_of(b, p), Op::Remove, scope, mark.prefixes[p]});
            }
            // For a nested bullet, appends under parent then child by full texts. Then the child
            // is removed with only the parent as bullet scope.
            if (mark.parent >= 0 && !mark.prefixes.empty()) {
                const std::size_t up = static_cast<std::size_t>(mark.parent);
                const Mark& parent = bullets[up];
                if (!parent.prefixes.empty()) {
                    Scope nested = scope;
                    nested.under_bullet = {parent.prefixes[0], mark.prefixes[0]};
                    appends(base + ":b=" + id_of(up, 0) + "+" + id_of(b, 0), nested, false);
                    nested.under_bullet.pop_back();
                    run({base + ":b=" + id_of(up, 0) + ":remove:m=" + id_of(b, 0), Op::Remove, nested,
                         mark.prefixes[0]});
                }
            }
            // A bullet without a box has an empty task and yields no check or uncheck cases.
            const std::vector<std::string> tasks = prefixes_of(mark.task);
            for (std::size_t p = 0; p < tasks.size(); ++p) {
                run({base + ":check:m=" + id_of(b, p), Op::Check, scope, tasks[p]});
                run({base + ":uncheck:m=" + id_of(b, p), Op::Uncheck, scope, tasks[p]});
            }
        }
    }
}

// ---- Running ---------------------------------------------------------------

// The case being run, named on stderr should an edit crash the driver.
char current_case[512];

// Only write, signal and raise are called here. current_case was filled before the case began. The
// handler resets the default action and raises again, so the process still dies from the same
// signal.
void on_crash(int signal) {
    const char head[] = "compare_edits: crashed in case ";
    [[maybe_unused]] ssize_t n = write(2, head, sizeof head - 1);
    n = write(2, current_case, strnlen(current_case, sizeof current_case));
    n = write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every outcome becomes a string: an edit error as its message, a thrown exception as "exception:
// " plus what(). Either way the line reads "err", so one checkout throwing where another returns
// an error still shows up as a differing message.
std::expected<std::string, std::string> apply(const Input& input, const Case& c) {
    try {
        std::expected<std::string, plonte::StructureError> result;
        switch (c.op) {
            case Op::Append: result = plonte::append_entry(input.text, c.text, c.scope); break;
            case Op::Remove: result = plonte::remove_bullet(input.text, c.text, c.scope); break;
            case Op::Check:
            case Op::Uncheck: {
                // The in-place form, which every checkout has and plonte runs,
                // on a copy of the note.
                std::string note = input.text;
                const auto changed =
                    plonte::set_task_state_in_place(note, c.text, c.scope, c.op == Op::Check);
                if (changed) result = std::move(note);
                else result = std::unexpected(changed.error());
                break;
            }
        }
        if (result) return *std::move(result);
        return std::unexpected(result.error().message());
    } catch (const std::exception& e) {
        return std::unexpected(std::string("exception: ") + e.what());
    }
}

// One line per result: line breaks and tabs in messages are escaped.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// Each byte is taken as unsigned char, so the hash does not depend on whether char is signed.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

// Renders the scope as --under and --under-bullet text, each value escaped and quoted, followed by
// the bullet indent.
std::string scope_text(const Scope& s) {
    std::string out;
    for (const std::string& u : s.under) out += " --under \"" + escaped(u) + "\"";
    for (const std::string& b : s.under_bullet) out += " --under-bullet \"" + escaped(b) + "\"";
    out += s.bullet_indent == BulletIndent::Tab ? " (bullet indent: tab)" : " (bullet indent: spaces)";
    return out;
}

// The note is printed both escaped, to show blanks and line breaks, and raw.
void show(const Input& input, const Case& c) {
    const char* const ops[] = {"append_entry", "remove_bullet", "set_task_state_in_place checked=true",
                               "set_task_state_in_place checked=false"};
    std::printf("case:  %s\nnote (escaped): \"%s\"\nnote:\n%s\n---- end of note\n", c.id.c_str(),
                escaped(input.text).c_str(), input.text.c_str());
    // ops is indexed by the Op value, so its order must follow the enum.
    std::printf("call:  %s, text \"%s\",%s\n", ops[static_cast<int>(c.op)], escaped(c.text).c_str(),
                scope_text(c.scope).c_str());
    std::fflush(stdout);  // the note stays on screen should the edit crash
    const auto result = apply(input, c);
    if (!result) {
        std::printf("result: err %s\n", escaped(result.error()).c_str());
        return;
    }
    // The hash matches the one printed on the case's line in a normal run.
    std::printf("result: ok %016llx (escaped): \"%s\"\nresult:\n%s\n---- end of result\n",
                static_cast<unsigned long long>(fnv1a(*result)), escaped(*result).c_str(), result->c_str());
}

}  // namespace

// Every option takes a value, so arguments are read in pairs. A missing value or an unknown option
// ends with status 2.
int main(int argc, char** argv) {
    std::string commonmark, show_id;
    std::vector<std::string> folders;
    // With no options, runs 2500 generated notes from seed 1 as a single part.
    long notes = 2500;
    std::uint64_t seed = 1;
    long part = 0, parts = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "compare_edits: %s needs a value\n", arg.c_str());
            return 2;
        }
        ++i;
        if (arg == "--commonmark") commonmark = value;
        else if (arg == "--notes") notes = std::strtol(value, nullptr, 10);
        else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--folder") folders.push_back(value);
        else if (arg == "--show") show_id = value;
        else if (arg == "--part" && std::sscanf(value, "%ld/%ld", &part, &parts) == 2 && parts > 0) {
        } else {
            std::fprintf(stderr, "compare_edits: bad option %s %s\n", arg.c_str(), value);
            return 2;
        }
    }

    // Inputs come in a fixed order: CommonMark cases, then generated notes, then folder files.
    // --part selects by index in this list.
    std::vector<Input> inputs;
    if (!commonmark.empty()) inputs = commonmark_inputs(commonmark);
    Random random{seed};
    for (long n = 0; n < notes; ++n)
        inputs.push_back({"gen" + std::to_string(n + 1), generated_note(random)});
    for (Input& input : folder_inputs(folders)) inputs.push_back(std::move(input));

    // Handlers are set only after the inputs are built, so a crash names the case being run.
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(signal, on_crash);
    if (!show_id.empty()) {
        // The input id is the part of the case id before its first ':'. Every case of that input
        // is enumerated, and only the matching one is run.
        const std::string input_id = show_id.substr(0, show_id.find(':'));
        bool found = false;
        for (const Input& input : inputs)
            if (input.id == input_id)
                for_each_case(input, [&](const Case& c) {
                    if (c.id == show_id) {
                        std::snprintf(current_case, sizeof current_case, "%s", c.id.c_str());
                        show(input, c);
                        found = true;
                    }
                });
        if (!found) std::fprintf(stderr, "compare_edits: no case %s\n", show_id.c_str());
        // Exits with status 0 when the case is found, 2 otherwise.
        return found ? 0 : 2;
    }

    std::string out;
    // Part K of M runs inputs K, K+M, K+2M, and so on. A part at or beyond the input count runs
    // nothing.
    for (std::size_t i = static_cast<std::size_t>(part); i < inputs.size();
         i += static_cast<std::size_t>(parts)) {
        for_each_case(inputs[i], [&](const Case& c) {
            std::snprintf(current_case, sizeof current_case, "%s", c.id.c_str());
            const auto result = apply(inputs[i], c);
            out += c.id;
            if (result) {
                // "\tok " plus 16 hex digits, a line feed and the terminator need 22 bytes, within
                // the 24 given.
                char hash[24];
                std::snprintf(hash, sizeof hash, "\tok %016llx\n",
                              static_cast<unsigned long long>(fnv1a(*result)));
                out += hash;
            } else {
                out += "\terr " + escaped(result.error()) + "\n";
            }
        });
        // Output is buffered and written once it passes 1 MiB after an input, so each write holds
        // only whole lines.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A failed flush exits with status 1, so lost output is not mistaken for a complete run.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
