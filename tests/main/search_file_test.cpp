// Searching a note file in windows gives the answer of matching the whole
// note at once: the windows' edges fall between characters and overlap by
// the search's reach, so no match is cut and no stray byte is missed.
#include "main/services/text_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/scratch_folder.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

NoteMatch expected_match(const std::string& text, const std::string& query) {
    if (!is_valid_utf8(text)) return NoteMatch::NotUtf8;
    return case_fold(text).find(case_fold(query)) != std::string::npos ? NoteMatch::Yes : NoteMatch::No;
}

TEST(SearchFile, WindowsAgreeWithTheWholeNote) {
    const test_support::ScratchFolder folder("plonte-search");
    const std::string path = folder.path() + "/note.md";
    const std::vector<std::string> pieces = {
        "the ",
        "THE ",
        "s",
        "S",
        "ss",
        "fi",
        "k ",
        "\u00df",
        "\u1e9e",
        "\ufb01",
        "\u212a",
        "\u0130",
        "\u00e9",
        "\u03a3",
        "\u6771\u4eac",
        "\U0001F600",
        "\n",
        " ",
        std::string(70, 'a'),
    };
    std::mt19937 random(20261215);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::string buffer;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const std::size_t count = pick(1500);
        for (std::size_t i = 0; i < count; ++i) text += pieces[pick(pieces.size())];
        // Stray bytes, some of them right where a window may end.
        if (pick(4) == 0 && !text.empty())
            text.insert(pick(text.size()), 1, static_cast<char>(0x80 + pick(0x80)));
        if (pick(8) == 0) text += "\xE2\x82";
        std::string query;
        for (std::size_t i = 1 + pick(4); i > 0; --i) query += pieces[pick(pieces.size())];
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        SCOPED_TRACE(testing::Message() << "round " << round << " query [" << query << "]");
        NoteSearch search(case_fold(query));
        for (const std::size_t window : {std::size_t{0}, std::size_t{997}, std::size_t{1} << 20}) {
            const auto found = search_file(AT_FDCWD, path, search, buffer, window);
            ASSERT_TRUE(found.has_value());
            ASSERT_EQ(*found, expected_match(text, query)) << "window " << window;
        }
    }
}

}  // namespace
}  // namespace plonte
