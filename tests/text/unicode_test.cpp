/*
 * Checks the text helpers against fixed tables of Unicode cases. It covers how message_text
 * escapes a text and cuts one that is too long, and which code points count as unprintable. It
 * also covers full case folding against full lowercasing, caseless equality, and general category
 * with grapheme extension. Each row runs under SCOPED_TRACE with its name or code point, so a
 * failure names its row. Most rows sit on a boundary: the first or last code point of a range, a
 * character that crosses a cut, or an ASCII run meeting the eight-byte fast path at every
 * alignment.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/repeated.hpp"
#include "text/internal.hpp"

namespace plonte {
namespace {

using test_support::repeated;

// The escaped form also quotes quotes and backslashes. It escapes characters that would be
// invisible or would attach to what comes before, and leaves every other printable character as it
// is.
TEST(MessageText, EscapedFormChangesOnlyWhatWouldMisleadOrVanish) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    // Position decides some rows: a combining mark or zero width non-joiner is escaped only when
    // it starts the text, since nothing stands before it to attach to. A spacing mark (category
    // Mc) is kept even first, because it is not grapheme-extending. Each ill-formed byte becomes
    // its own escaped U+FFFD: "\xff\xc3" gives two. A real U+FFFD is left alone.
    const Case cases[] = {
        {"plain ascii with space", "my note", "my note"},
        {"empty", "", ""},
        {"non-ascii letters and emoji", "Caf\u00e9 \u03a9\u03bc \u65e5 \U0001F600",
         "Caf\u00e9 \u03a9\u03bc \u65e5 \U0001F600"},
        {"nul", std::string("a\0b", 3), "a\\0b"},
        {"tab cr lf", "a\tb\rc\nd", "a\\tb\\rc\\nd"},
        {"quotes and backslash", "say \"hi\" it's a\\b", "say \\\"hi\\\" it\\'s a\\\\b"},
        {"other c0 controls and del", "\x1b[0m\x7f", "\\u{1b}[0m\\u{7f}"},
        {"c1 control", "a\u0085b", "a\\u{85}b"},
        {"combining mark first", "\u0301a", "\\u{301}a"},
        {"combining mark after a base", "e\u0301", "e\u0301"},
        {"zero width non-joiner first (extend, format)", "\u200cx", "\\u{200c}x"},
        {"spacing mark first is not extending", "\u0903", "\u0903"},
        {"no-break space", "a\u00a0b", "a\\u{a0}b"},
        {"ideographic space", "\u3000", "\\u{3000}"},
        {"line and paragraph separators", "\u2028\u2029", "\\u{2028}\\u{2029}"},
        {"format characters", "a\u200bb\ufeff", "a\\u{200b}b\\u{feff}"},
        {"unassigned", "\u0378", "\\u{378}"},
        {"noncharacter", "\uffff", "\\u{ffff}"},
        {"private use", "\ue000\U000F0000", "\\u{e000}\\u{f0000}"},
        {"replacement character itself", "\ufffd", "\ufffd"},
        {"ill-formed bytes", "a\xff\xc3z", "a\\u{fffd}\\u{fffd}z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty quote argument means nothing is put around the escaped text.
        EXPECT_EQ(message_text(c.text, {}, TextForm::Escaped), c.escaped);
    }
}

// Plain text in a message changes only what a terminal would act on; a text
// past the bound, or one whose escapes would make it past the shown bound,
// shows its start, cut between characters, and its length.
TEST(MessageText, EscapesControlsAndCutsLongTexts) {
    // quote is put on both sides of the shown text, and after the "..." when the text is cut. form
    // picks the plain or the escaped rules.
    struct Case {
        const char* name;
        std::string text;
        std::string quote;
        TextForm form;
        std::string shown;
    };
    // 63 bytes followed by a two-byte character that spans the cut point: the cut falls before
    // that character, not inside it.
    const std::string a63(63, 'a');
    // n escaped quotes take 2n bytes, so kMessageShownLimit / 2 source quotes fill the shown bound
    // exactly.
    const auto backslashed_quotes = [&](std::size_t n) { return repeated("\\\"", n); };
    // Each control shows as five bytes. This count's shown form passes kMessageShownLimit by five
    // bytes, while its source length stays far under kMessageTextLimit.
    const std::size_t controls = kMessageShownLimit / 5 + 1;  // each shown as \u{1}
    // The length printed after a cut is the source length in bytes, not the shown one. For
    // example, 5065 = 63 + 2 + 5000, and 5002 counts the quote and line feed as one byte each. The
    // plain form keeps quotes, backslashes and no-break spaces, which the escaped form changes.
    const Case cases[] = {
        {"ordinary text unchanged", "a/b \"c\" it's \\ caf\u00e9 \u2027 \u00a0\U0001F600", "",
         TextForm::Plain, "a/b \"c\" it's \\ caf\u00e9 \u2027 \u00a0\U0001F600"},
        {"controls, DEL, C1, format characters", std::string("\x1b\r\n\t\0\x7f", 6) + "\u0085\u202e\u200d",
         "`", TextForm::Plain, "`\\u{1b}\\r\\n\\t\\0\\u{7f}\\u{85}\\u{202e}\\u{200d}`"},
        {"line and paragraph separators", "a\u2028b\u2029", "\"", TextForm::Plain,
         "\"a\\u{2028}b\\u{2029}\""},
        {"ill-formed bytes as U+FFFD", "a\xff", "", TextForm::Plain, "a\ufffd"},
        {"the bound itself shows whole", std::string(kMessageTextLimit, 'x'), "", TextForm::Plain,
         std::string(kMessageTextLimit, 'x')},
        {"past the bound", std::string(kMessageTextLimit + 1, 'x'), "\"", TextForm::Plain,
         "\"" + std::string(kMessageTextStart, 'x') + "...\" (4097 bytes)"},
        {"cut before a character that crosses the start", a63 + "\u00e9" + std::string(5000, 'b'), "'",
         TextForm::Plain, "'" + a63 + "...' (5065 bytes)"},
        {"escaped form, cut", "\"\n" + std::string(5000, 'q'), "\"", TextForm::Escaped,
         "\"\\\"\\n" + std::string(62, 'q') + "...\" (5002 bytes)"},
        {"escapes that reach the shown bound keep a text whole", std::string(kMessageShownLimit / 2, '"'),
         "\"", TextForm::Escaped, "\"" + backslashed_quotes(kMessageShownLimit / 2) + "\""},
        {"one byte of escapes more cuts it", std::string(kMessageShownLimit / 2 + 1, '"'), "\"",
         TextForm::Escaped,
         "\"" + backslashed_quotes(kMessageTextStart) + "...\" (" +
             std::to_string(kMessageShownLimit / 2 + 1) + " bytes)"},
        {"a text of controls under the bound, past the shown bound", std::string(controls, '\x01'), "",
         TextForm::Plain,
         repeated("\\u{1}", kMessageTextStart) + "... (" + std::to_string(controls) + " bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quote, the form and the limits all come through the one call. Only the default bound
        // applies here, since no fourth argument is given.
        EXPECT_EQ(message_text(c.text, c.quote, c.form), c.shown);
    }
    // The second argument allows line feeds. Without it, a line feed alone makes a text unsafe.
    EXPECT_TRUE(is_terminal_safe("line\nnext \u00e9", true));
    EXPECT_FALSE(is_terminal_safe("line\nnext", false));
    // Even with line feeds allowed, a carriage return and the trailing three-byte character are
    // escaped, while the line feed stays raw.
    EXPECT_EQ(terminal_safe("a\nb\rc\xe2\x80\xae", true), "a\nb\\rc\\u{202e}");
    // Line and paragraph separators are never taken as allowed line breaks.
    EXPECT_FALSE(is_terminal_safe("a\u2028b", true));
    EXPECT_EQ(terminal_safe("a\u2028b\u2029", true), "a\\u{2028}b\\u{2029}");

    // The cut keeps the first kMessageTextStart bytes: a bound under that
    // would read past a text's end.
    EXPECT_DEATH(message_text("x", "", TextForm::Plain, kMessageTextStart - 1), "internal error");
}

// Tab is printable but line feed is not. Format characters such as U+200B and U+202A are not
// unprintable here, so the escaped form's handling of U+200B is not decided by this predicate
// alone. U+FFFE and U+FFFF are noncharacters at the end of the basic plane.
TEST(IsUnprintable, Boundaries) {
    for (const char32_t cp :
         {0x00U, 0x08U, 0x0AU, 0x0DU, 0x1FU, 0x7FU, 0x85U, 0x9FU, 0x2028U, 0x2029U, 0xFFFEU, 0xFFFFU})
        EXPECT_TRUE(is_unprintable(cp)) << std::hex << static_cast<unsigned>(cp);
    for (const char32_t cp : {0x09U, 0x20U, 0x7EU, 0xA0U, 0x200BU, 0x2027U, 0x202AU, 0xFFFDU, 0x10000U})
        EXPECT_FALSE(is_unprintable(cp)) << std::hex << static_cast<unsigned>(cp);
}

// Folding maps one character to several where needed (sharp s to "ss", U+0130 to "i" plus a
// combining dot). It uses no Turkic rules, folds Cherokee toward the upper-case letters, and never
// composes or decomposes. Ill-formed bytes are copied unchanged while the ASCII around them is
// still lowered.
TEST(CaseFold, FullFoldingWithoutNormalization) {
    struct Case {
        const char* name;
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"ascii", "Hello, WORLD [at] `x` {}", "hello, world [at] `x` {}"},
        {"sharp s", "Stra\u00dfe", "strasse"},
        {"capital sharp s", "\u1e9e", "ss"},
        {"ffi ligature", "\ufb03", "ffi"},
        {"dotted capital I", "\u0130", "i\u0307"},
        {"no Turkic mapping", "I", "i"},
        {"final and capital sigma", "\u03c2\u03a3", "\u03c3\u03c3"},
        {"kelvin sign", "\u212a", "k"},
        {"cherokee folds to upper case", "\u13f8\uab70", "\u13f0\u13a0"},
        {"new in 16.0: Latin rams horn", "\ua7cb", "\u0264"},
        {"new in 16.0: Garay", "\U00010D50", "\U00010D70"},
        {"decomposed stays decomposed", "E\u0301", "e\u0301"},
        {"ill-formed bytes pass through",
         "AB\xff\xc3"
         "CDEFGHIJK\x80",
         "ab\xff\xc3"
         "cdefghijk\x80"},
        {"ascii runs around non-ascii", "ABCDEFGHIJ\u00c0KLMNOPQRSTUVWXYZ",
         "abcdefghij\u00e0klmnopqrstuvwxyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(case_fold(c.text), c.folded);
    }

    // case_fold_into appends the folded text and keeps what the buffer already holds.
    std::string buffer = "kept:";
    case_fold_into(buffer, "\u00c9T\u00c9");
    EXPECT_EQ(buffer, "kept:\u00e9t\u00e9");
}

// Every ASCII byte at every offset of the eight-byte fast path.
TEST(CaseFold, AsciiMatchesBytewiseLowering) {
    // All 128 ASCII values, NUL included, which std::string holds as an ordinary byte.
    std::string all;
    for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
    // Prefixing 0 to 7 bytes moves every ASCII value through each of the eight positions of an
    // eight-byte word.
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string text = std::string(shift, 'Q') + all;
        std::string expected;
        for (const char c : text) expected.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        EXPECT_EQ(case_fold(text), expected) << shift;
        // On pure ASCII, full lowercasing must give the same bytes as folding.
        EXPECT_EQ(to_lower_full(text), expected) << shift;
    }
    // A two-byte capital replaces two of the 80 bytes, so the length stays 80 and the character
    // lands at every offset inside, before and across an eight-byte block.
    for (std::size_t pos = 0; pos < 72; ++pos) {
        std::string text(80, 'A'), expected(80, 'a');
        text.replace(pos, 2, "\u00c9");
        expected.replace(pos, 2, "\u00e9");
        EXPECT_EQ(case_fold(text), expected) << pos;
    }
}

// Lowering is not folding: capital sharp s lowers to sharp s, not to "ss", and sharp s stays as it
// is. Sigma lowers to the medial form with no final-sigma context, and Cherokee goes the opposite
// way from case_fold.
TEST(ToLowerFull, SpecialCasingThenSimple) {
    struct Case {
        const char* name;
        std::string text;
        std::string lower;
    };
    const Case cases[] = {
        {"temporary name", "\u00c9T\u00c9.PLONTE-TMP", "\u00e9t\u00e9.plonte-tmp"},
        {"dotted capital I", "\u0130", "i\u0307"},
        {"sharp s is already lower", "\u00df", "\u00df"},
        {"capital sharp s", "\u1e9e", "\u00df"},
        {"no final sigma context", "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c3"},
        {"cherokee lowers", "\u13a0\u13f0", "\uab70\u13f8"},
        {"ill-formed bytes pass through", "A\xfe", "a\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_lower_full(c.text), c.lower);
    }
}

// Both argument orders are checked, so the comparison must be symmetric. U+0130 differs from "i"
// because it folds to "i" plus a dot. A precomposed letter differs from its decomposed form
// because nothing is normalized.
TEST(EqualIgnoringCase, AsciiAndFullFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {".PLONTE.toml", ".plonte.TOML", true},
        {"note", "notes", false},
        {"a-b", "a_b", false},
        {"", "", true},
        {"Stra\u00dfe", "STRASSE", true},
        {"\u1e9e", "ss", true},
        {"\u212a", "k", true},
        {"\u0130", "i", false},
        {"\u00e9", "e\u0301", false},
        {"\u00c9t\u00e9", "\u00e9T\u00c9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(equal_ignoring_case(c.a, c.b), c.equal);
        EXPECT_EQ(equal_ignoring_case(c.b, c.a), c.equal);
    }
}

// Categories and extension differ on format characters: U+200C is Cf and extending, while U+200B
// is Cf and not extending. U+E01EF/U+E01F0 is an assigned/unassigned edge. Values past U+10FFFF,
// including 0x110000, must come back as Cn rather than fail.
TEST(CharacterClass, CategoriesAndGraphemeExtend) {
    struct Case {
        char32_t cp;
        GeneralCategory category;
        bool extend;
    };
    using G = GeneralCategory;
    const Case cases[] = {
        {0x0000, G::Cc, false},   {U'A', G::Lu, false},     {U'a', G::Ll, false},     {0x01C5, G::Lt, false},
        {U'0', G::Nd, false},     {U' ', G::Zs, false},     {0x0301, G::Mn, true},    {0x0903, G::Mc, false},
        {0x20DD, G::Me, true},    {0x200C, G::Cf, true},    {0x200B, G::Cf, false},   {0x2028, G::Zl, false},
        {0x2029, G::Zp, false},   {0xD800, G::Cs, false},   {0xE000, G::Co, false},   {0x0378, G::Cn, false},
        {0x20AC, G::Sc, false},   {0x10D50, G::Lu, false},  {0xE01EF, G::Mn, true},   {0xE01F0, G::Cn, false},
        {0x10FFFD, G::Co, false}, {0x10FFFF, G::Cn, false}, {0x110000, G::Cn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        EXPECT_EQ(general_category(c.cp), c.category);
        EXPECT_EQ(is_grapheme_extend(c.cp), c.extend);
    }
}

}  // namespace
}  // namespace plonte
