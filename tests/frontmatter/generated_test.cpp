// Properties over generated notes: joining a parsed note gives its text back,
// and a successful edit changes only the bytes of the edited property. The
// notes here are a fixed sample; the note fuzz target (fuzz/note_fuzz.cpp)
// checks the same on any note.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "frontmatter/internal.hpp"
#include "support/commonmark_examples.hpp"
#include "support/property_span.hpp"

namespace plonte {
namespace {

// A small fixed generator, so every run and every platform sees the same notes.
class Rng {
public:
    // Builds a fixed pool of generated notes plus the CommonMark examples, each alone and behind a
    // bare opening fence, and requires parse_note then render_note to give back every text
    // exactly. Each note then goes through set, unset, add and remove on its original text;
    // check_edit confirms a successful edit keeps the bytes outside the edited property's span and
    // the body, and list_count_after_edit reads back how often an item occurs. Two more tests feed
    // random fence-heavy text through every edit and random values through set_property. Every
    // choice comes from an Rng, so the sequence of calls fixes what each run sees.
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // Each call advances the state by a fixed odd step and mixes it with shifts and multiplies, so
    // the output depends only on the seed and the number of calls made.
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so n must be nonzero; with n = 9 a draw of 23 gives 23 % 9 = 5.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // True when below(100) lands in 0 to percent - 1, so chance(15) succeeds for about 15 draws in
    // 100.
    bool chance(std::size_t percent) { return below(100) < percent; }
    template <class T>
    const T& pick(std::span<const T> items) {
        // The span must be nonempty, since below(0) would divide by zero.
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

// Keys range from plain names to quoted, bracketed, anchored, colon-bearing, empty and
// leading-blank forms, so generated blocks mix properties with lines the reader may not take as
// properties.
const std::string keys[] = {"title",     "tags", "k",  "a b", "caf\xC3\xA9", "'k'", "\"tags\"", "'it''s'",
                            "\"t\\tx\"", "[x]",  "&a", "x:y", "#c",          "",    "-",        " k"};
const std::string separators[] = {": ", ":", " : ", ":\t", ":x", "  "};
const std::string values[] = {
    "v",       "[a, b]",    "[b]",         "[a, a]",   "['a']",           "",       "  ",   "a #b",  "a#b",
    "'it''s'", "\"a\\tb\"", "\"a\\nb\"",   "\"\\q\"",  "[a, 'b', \"c\"]", "[]",     "[a,]", "[[a]]", "x: y",
    "- z",     "-",         "caf\xC3\xA9", "\xC2\xA0", "a\x01",           "{m: 1}", "'open"};
// Repeated entries weight the draw: three of seven picks are LF, two are CR LF, and the last two
// put a lone CR before the line end or in mid-line.
const std::string line_endings[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r\r\n", "\rx\n"};
const std::string extra_lines[] = {
    "",    "  ", "# comment", "  # indented", "- item",     "  - item", "  - a", "  - b",
    "- b", "-",  "  -",       "\t- tab",      "plain text", "  more",   "---x",  "\xE2\x80\xA8"};
const std::string edit_keys[] = {"title", "tags", "k", "a b", "caf\xC3\xA9", "new key"};
const std::string edit_values[] = {"v",           "",      "a: b",        "x #y", "-", "[a]", "it's \"q\"",
                                   "back\\slash", "t\tab", "caf\xC3\xA9", "a",    "b"};

std::string generate_note(Rng& rng) {
    std::string text;
    if (rng.chance(15)) text += "\xEF\xBB\xBF";
    const std::string fences[] = {"---\n", "---\r\n", "--- \n", "---", ""};
    // Eight notes in ten open with an LF or CR LF fence; the rest draw from all five forms,
    // including the blank-trailed, bare and empty ones that note_test shows do not open a block.
    const std::string& open =
        rng.chance(80) ? fences[rng.below(2)] : rng.pick(std::span<const std::string>(fences));
    // Lines default to the opening fence's ending, matching block_line_ending, so most blocks are
    // consistent and mixed endings come only from the line_endings draw.
    const std::string eol_default = open == "---\r\n" ? "\r\n" : "\n";
    text += open;
    // Zero to eight inner lines, so empty blocks occur.
    const std::size_t lines = rng.below(9);
    for (std::size_t i = 0; i < lines; ++i) {
        if (rng.chance(60)) {
            text += rng.pick(std::span<const std::string>(keys));
            text += rng.chance(80) ? ": " : rng.pick(std::span<const std::string>(separators));
            text += rng.pick(std::span<const std::string>(values));
        } else {
            text += rng.pick(std::span<const std::string>(extra_lines));
        }
        text += rng.chance(85) ? eol_default : rng.pick(std::span<const std::string>(line_endings));
    }
    const std::string closes[] = {"---\n", "---\r\n", "---", "---\r", "--- \n", ""};
    // Closes follow the same pattern, with the bare, lone-CR, blank-trailed and empty forms
    // covering unclosed blocks and closes at the end of the text.
    text += rng.chance(80) ? closes[rng.below(2)] : rng.pick(std::span<const std::string>(closes));
    if (rng.chance(60)) text += "# Body\n\n- a\n";
    if (rng.chance(10)) text += "---\nb: 1\n---\n";
    // Rarely appends one arbitrary byte, which may be a control byte or form an invalid UTF-8
    // sequence.
    if (rng.chance(5)) text.push_back(static_cast<char>(rng.below(256)));
    return text;
}

// Compares everything outside the byte range [begin, end) that test_support::property_span reports
// for key in before: with before 30 bytes and a span of 10 to 18, after must start with before's
// first 10 bytes and end with its last 12.
void check_edit(std::string_view before, const std::string& after, std::string_view key) {
    const NoteParts old_parts = parse_note(before);
    const NoteParts new_parts = parse_note(after);
    if (old_parts.frontmatter && !new_parts.frontmatter) {
        // Only unset drops a block, and only its fences and the property go.
        EXPECT_EQ(after, old_parts.prefix + old_parts.body);
        return;
    }
    const test_support::Span span = test_support::property_span(before, key);
    // Guards the substr calls below; in the example after needs at least 10 + 12 = 22 bytes, or
    // the tail offset would wrap around.
    ASSERT_GE(after.size(), span.begin + (before.size() - span.end));
    EXPECT_EQ(after.substr(0, span.begin), before.substr(0, span.begin));
    EXPECT_EQ(after.substr(after.size() - (before.size() - span.end)), before.substr(span.end));
    // Compares the parsed bodies, so this holds however the block's own bytes changed.
    EXPECT_EQ(new_parts.body, old_parts.body);
}

// How often the list property `key` holds `item` after a list edit; the
// property must read back as a list.
int list_count_after_edit(const std::string& text, const std::string& key, const std::string& item) {
    const auto got = get_property(text, key);
    EXPECT_TRUE(got && *got && (*got)->as_list());
    // The EXPECT above already records the failure; -1 then also fails both callers' checks, which
    // expect at least 1 or exactly 0.
    if (!got || !*got || !(*got)->as_list()) return -1;
    const auto& items = (*got)->as_list()->items;
    return static_cast<int>(std::count(items.begin(), items.end(), item));
}

TEST(Generated, RoundTripAndLocalEdits) {
    // A fixed seed makes the 400 notes and every later draw, including the keys and values chosen
    // per note, the same on each run.
    Rng rng(20240506);
    std::vector<std::string> notes;
    for (int i = 0; i < 400; ++i) notes.push_back(generate_note(rng));
    for (const auto& example :
         test_support::read_commonmark_examples(test_support::commonmark_examples_path())) {
        notes.push_back(example.markdown);
        notes.push_back("---\n" + example.markdown);
    }
    // Fails when no examples were read, since 400 generated notes alone cannot exceed 400 + 652.
    ASSERT_GT(notes.size(), 400u + 652u);

    for (const std::string& note : notes) {
        SCOPED_TRACE(::testing::PrintToString(note));
        // ASSERT stops at a failed round trip, since the edit checks rely on parse_note keeping
        // every byte.
        ASSERT_EQ(render_note(parse_note(note)), note);
        // Edit a property the note has about half of the time.
        std::string key = rng.pick(std::span<const std::string>(edit_keys));
        // Taking a key from the note's own entries makes edits hit existing properties; a pick
        // that lands on a non-property line leaves the edit_keys choice, which is often absent
        // from the note and covers the create and no-op paths.
        if (const NoteParts parts = parse_note(note); parts.frontmatter && rng.chance(50)) {
            const auto& entries = parts.frontmatter->entries;
            if (const auto* p = entries.empty() ? nullptr : entries[rng.below(entries.size())].as_property())
                key = p->key;
        }
        const std::string& value = rng.pick(std::span<const std::string>(edit_values));
        SCOPED_TRACE(key + " / " + value);

        // Refused edits are skipped, since only a successful edit has a result to check.
        if (auto r = set_property(note, key, value)) {
            check_edit(note, *r, key);
            EXPECT_EQ(get_property(*r, key), PropertyValue{PropertyValue::Text{value}});
        }
        if (auto r = unset_property(note, key)) {
            check_edit(note, *r, key);
            EXPECT_EQ(get_property(*r, key), std::nullopt);
        }
        if (auto r = add_list_item(note, key, value)) {
            check_edit(note, *r, key);
            EXPECT_GE(list_count_after_edit(*r, key, value), 1);
            // Adding the same item a second time must return the identical text.
            EXPECT_EQ(add_list_item(*r, key, value), *r);
        }
        // Remove an item the list holds when there is one.
        std::string item = value;
        if (const auto got = get_property(note, key); got && *got && (*got)->as_list()) {
            const auto& items = (*got)->as_list()->items;
            if (!items.empty()) item = items[rng.below(items.size())];
        }
        // Picking an existing item exercises real removal; otherwise value is usually absent and
        // the removal changes nothing.
        if (auto r = remove_list_item(note, key, item)) {
            check_edit(note, *r, key);
            // An unchanged result, such as from removing an absent item, carries no list to count,
            // so the count check runs only when the text changed.
            if (*r != note) {
                EXPECT_EQ(list_count_after_edit(*r, key, item), 0);
            }
        }
        const auto stamp = validate_stamp("created", "updated", "2024-05-06 07:08");
        ASSERT_TRUE(stamp);
        // validate_stamp must accept these names and this stamp text; stamp_note is told whether
        // the note already has a block.
        const std::string stamped = stamp_note(note, has_frontmatter(note), *stamp);
        // Stamping must keep the round trip and leave the body bytes untouched.
        EXPECT_EQ(render_note(parse_note(stamped)), stamped);
        EXPECT_EQ(parse_note(stamped).body, parse_note(note).body);
    }
}

TEST(Generated, ArbitraryBytesNeverBreakTheReader) {
    Rng rng(7);
    // Dashes appear three times so fences form often; line ends, quotes, brackets and a few high
    // bytes steer random blocks toward parser edge cases.
    const char alphabet[] = {'-',  '-', '-', '\n', '\r', ':', ' ',    '\t',   '#',    '\'',   '"',
                             '\\', '[', ']', ',',  'k',  'v', '\xEF', '\xBB', '\xBF', '\xC2', '\x80'};
    for (int i = 0; i < 3000; ++i) {
        std::string text = "---\n";
        const std::size_t size = rng.below(60);
        for (std::size_t j = 0; j < size; ++j) text += alphabet[rng.below(sizeof alphabet)];
        // Three texts in ten get no closing fence, so unclosed blocks are covered.
        if (rng.chance(70)) text += "\n---\n";
        // Keys and values start with k and gain zero to three random bytes, so neither is ever
        // empty.
        const auto random_text = [&] {
            std::string t = "k";
            for (std::size_t j = rng.below(4); j > 0; --j) t += alphabet[rng.below(sizeof alphabet)];
            return t;
        };
        const std::string key = random_text();
        const std::string value = random_text();
        SCOPED_TRACE(::testing::PrintToString(text + " / " + key + " / " + value));
        EXPECT_EQ(render_note(parse_note(text)), text);
        // All four edits run on the same text; each must either yield text that round-trips or
        // fail with a nonempty message.
        for (const auto& result : {set_property(text, key, value), unset_property(text, key),
                                   add_list_item(text, key, value), remove_list_item(text, key, value)}) {
            if (result) {
                EXPECT_EQ(render_note(parse_note(*result)), *result);
            } else {
                EXPECT_FALSE(result.error().message().empty());
            }
        }
        (void)get_property(text, key);
    }
}

TEST(Generated, SetValuesReadBack) {
    Rng rng(99);
    // Characters with meaning in YAML plus multi-byte UTF-8 pieces; a value joins zero to seven of
    // them, so the empty value is included.
    const std::string pieces[] = {"a",
                                  "Z",
                                  " ",
                                  "\t",
                                  ":",
                                  "#",
                                  "-",
                                  "'",
                                  "\"",
                                  "\\",
                                  "[",
                                  "]",
                                  "{",
                                  ",",
                                  "|",
                                  ">",
                                  "!",
                                  "%",
                                  "@",
                                  "`",
                                  "?",
                                  "&",
                                  "*",
                                  "caf\xC3\xA9",
                                  "\xC2\xA0",
                                  "\xE2\x80\x8B",
                                  "\xF0\x9F\x98\x80"};
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        const std::size_t size = rng.below(8);
        for (std::size_t j = 0; j < size; ++j) value += rng.pick(std::span<const std::string>(pieces));
        SCOPED_TRACE(::testing::PrintToString(value));
        // Half the values go into an empty note, which creates the block, and half into an
        // existing CR LF block.
        const auto text = set_property(rng.chance(50) ? "" : "---\r\na: 1\r\n---\r\n", "k", value);
        ASSERT_TRUE(text);
        EXPECT_EQ(get_property(*text, "k"), PropertyValue{PropertyValue::Text{value}});
    }
}

}  // namespace
}  // namespace plonte
