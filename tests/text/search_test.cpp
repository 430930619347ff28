// The note matcher of search against the plain definition: fold the whole
// note, fold the query, look for one in the other.
#include "text/search.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.hpp"

namespace plonte {
namespace {

NoteMatch expected_match(const std::string& text, const std::string& query) {
    if (!is_valid_utf8(text)) return NoteMatch::NotUtf8;
    return case_fold(text).find(case_fold(query)) != std::string::npos ? NoteMatch::Yes : NoteMatch::No;
}

NoteMatch search(const std::string& text, const std::string& query) {
    return NoteSearch(case_fold(query)).match(text);
}

TEST(NoteSearch, CharactersWhoseFoldingYieldsAscii) {
    struct Case {
        const char* name;
        std::string text;
        std::string query;
        NoteMatch expected;
    };
    const Case cases[] = {
        {"sharp s folds to ss", "Die Stra\u00dfe", "STRASSE", NoteMatch::Yes},
        {"capital sharp s", "STRA\u1e9eE", "strasse", NoteMatch::Yes},
        {"query with sharp s", "die strasse", "Stra\u00dfe", NoteMatch::Yes},
        {"ligature inside a word", "\ufb01nance", "FINANCE", NoteMatch::Yes},
        {"match ends inside the ligature", "of\ufb03", "off", NoteMatch::Yes},
        {"Kelvin sign", "200 \u212a", "200 k", NoteMatch::Yes},
        {"long s", "Ma\u017fs", "mass", NoteMatch::Yes},
        {"dotted capital I keeps its dot", "\u0130stanbul", "istanbul", NoteMatch::No},
        {"dotted capital I with the dot", "\u0130stanbul", "i\u0307stanbul", NoteMatch::Yes},
        {"ASCII between two foldings", "\u00df-\u00df", "SS-SS", NoteMatch::Yes},
        {"other letters do not fold to ASCII", "caf\u00e9", "cafe", NoteMatch::No},
        {"Greek final sigma", "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c3", NoteMatch::Yes},
        {"not UTF-8 after the match", "match \xff", "match", NoteMatch::NotUtf8},
        {"not UTF-8 before the match", "\xc3(match", "match", NoteMatch::NotUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expected_match(c.text, c.query), c.expected);
        EXPECT_EQ(search(c.text, c.query), c.expected);
    }
}

// Notes built from pieces chosen to meet the matcher's shortcuts: ASCII words
// in any case, characters that fold to ASCII, characters that do not, long
// ASCII runs that cross the fast paths' widths, and sometimes a bad byte.
// Queries are cut from the folded note (so most match) or from other notes.
// A fixed sample; the search fuzz target (fuzz/search_fuzz.cpp) tries any
// note and query.
TEST(NoteSearch, AgreesWithFoldingTheWholeNote) {
    const std::vector<std::string> pieces = {
        "the ",
        "The ",
        "THE ",
        "xylophonist",
        "Xylophonist ",
        "s",
        "S",
        "ss",
        "fi",
        "ffi",
        "k ",
        "i",
        "\u00df",
        "\u1e9e",
        "\ufb01",
        "\ufb03",
        "\ufb06",
        "\u212a",
        "\u017f",
        "\u0130",
        "\u0149",
        "\u01f0",
        "\u00e9",
        "\u00c9",
        "\u00f6",
        "\u00d6",
        "\u03a3",
        "\u03c2",
        "\u0390",
        "\u6771\u4eac",
        "\U0001F600",
        "\n",
        " ",
        "- ",
        std::string(70, 'a'),
        std::string(33, 'Q'),
    };
    std::mt19937 random(20261214);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto make_note = [&] {
        std::string text;
        const std::size_t count = pick(200);
        for (std::size_t i = 0; i < count; ++i) text += pieces[pick(pieces.size())];
        if (pick(10) == 0 && !text.empty())
            text.insert(pick(text.size()), 1, static_cast<char>(0x80 + pick(0x80)));
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string text = make_note();
        std::string source = make_note();
        if (pick(2) == 0) source = text;
        if (!is_valid_utf8(source)) continue;
        // A query is a whole number of characters of its source.
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i <= source.size(); ++i)
            if (i == source.size() || (static_cast<unsigned char>(source[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        if (starts.size() < 2) continue;
        const std::size_t a = pick(starts.size() - 1);
        const std::size_t b =
            a + 1 + pick(std::min<std::size_t>(starts.size() - 1 - a, pick(4) == 0 ? 120 : 12));
        const std::string query = source.substr(starts[a], starts[b] - starts[a]);
        SCOPED_TRACE(testing::Message() << "round " << round << " query [" << query << "]");
        ASSERT_EQ(search(text, query), expected_match(text, query)) << text;
    }
}

TEST(NoteSearch, OneSearchServesManyNotes) {
    // The matcher keeps state between notes; it must not carry a result over.
    NoteSearch search(case_fold("Stra\u00dfe"));
    EXPECT_EQ(search.match("die STRASSE"), NoteMatch::Yes);
    EXPECT_EQ(search.match("die Strasze"), NoteMatch::No);
    EXPECT_EQ(search.match(std::string(5000, 'x') + "stra\u00dfe"), NoteMatch::Yes);
    EXPECT_EQ(search.match("Stra\u00dfe\xc0"), NoteMatch::NotUtf8);
    EXPECT_EQ(search.match(""), NoteMatch::No);
}

TEST(NoteSearch, LongRunsOfCharactersThatMayTakePart) {
    // Every character here may start a match, so the folded stretches run
    // on and are cut into pieces; a match next to any cut is still found.
    NoteSearch search(case_fold("\u00c9X\u00c9"));
    for (const std::size_t chars : {8000u, 8191u, 8192u, 8193u, 8200u, 16383u, 16384u, 24577u}) {
        SCOPED_TRACE(chars);
        std::string text;
        for (std::size_t i = 0; i < 30000; ++i) text += i == chars ? "x" : "\u00e9";
        EXPECT_EQ(search.match(text), NoteMatch::Yes);
        text.replace(2 * chars, 1, "y");
        EXPECT_EQ(search.match(text), NoteMatch::No);
    }
}

}  // namespace
}  // namespace plonte
