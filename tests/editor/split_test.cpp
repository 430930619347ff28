/*
 * Checks split_command_words, the shell-like splitter for editor commands, as a table of text
 * against expected words. The cases cover each state change: between words, inside a word, after a
 * backslash, inside single and double quotes, in a comment and at the end of the text. Nothing is
 * expanded, and text that ends inside a quote fails with one error whose message() and
 * fmt_split_error text agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/internal.hpp"

namespace plonte {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandWords, EveryTransition) {
    struct Case {
        const char* name;
        std::string text;
        Words words;
    };
    // Byte strings are cut into adjacent literals after a hex escape, because \xa9dit would read
    // the d as part of the escape. The last rows show a backslash at the very end kept as a
    // literal character and a carriage return treated as ordinary, not as a blank.
    const Case cases[] = {
        // Between words.
        {"blanks separate", " \t\nvim \t -f\n", {"vim", "-f"}},
        {"backslash starts a word", "\\a b", {"a", "b"}},
        {"single quote starts a word", "'a b' c", {"a b", "c"}},
        {"double quote starts a word", "\"a b\" c", {"a b", "c"}},
        {"hash starts a comment", "# all of it\nvim", {"vim"}},
        {"carriage return is ordinary", "a\rb \r", {"a\rb", "\r"}},
        {"nothing is expanded", "$HOME ~ * `x`", {"$HOME", "~", "*", "`x`"}},
        {"non-ASCII passes",
         "\xc3\xa9"
         "dit \xe2\x80\x83",
         {"\xc3\xa9"
          "dit",
          "\xe2\x80\x83"}},
        // Backslash before a word.
        {"escaped line feed is dropped", "\\\nvim", {"vim"}},
        {"escaped blank", "\\ a", {" a"}},
        {"escaped hash", "\\#x", {"#x"}},
        // In a word.
        {"backslash in a word", "a\\ b", {"a b"}},
        {"single quotes join", "a'b c'd", {"ab cd"}},
        {"double quotes join", "a\"b c\"d", {"ab cd"}},
        {"hash inside a word", "a#b c", {"a#b", "c"}},
        // Backslash in a word.
        {"line continuation in a word", "a\\\nb", {"ab"}},
        {"escaped quote in a word", "a\\\"b", {"a\"b"}},
        // Single quotes keep everything.
        {"single quotes are literal", "'a\\b\nc\" $x'", {"a\\b\nc\" $x"}},
        // Double quotes.
        {"double quotes keep blanks and single quotes", "\"a 'b'\"", {"a 'b'"}},
        {"escapes in double quotes", "\"\\\"\\$\\\\\\`\"", {"\"$\\`"}},
        {"line continuation in double quotes", "\"a\\\nb\"", {"ab"}},
        {"other backslashes stay in double quotes", "\"\\n\\a\"", {"\\n\\a"}},
        // Comments.
        {"comment ends at line feed", "a #c d\ne", {"a", "e"}},
        // Empty words.
        {"two quotes make an empty word", "''", {""}},
        {"empty word first", "\"\" vim", {"", "vim"}},
        // End states.
        {"empty text", "", {}},
        {"blanks only", " \t\n", {}},
        {"comment only", "# x", {}},
        {"ends in a word", "code -w", {"code", "-w"}},
        {"trailing backslash alone", "a \\", {"a", "\\"}},
        {"trailing backslash in a word", "a\\", {"a\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto words = split_command_words(c.text);
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(*words, c.words);
    }
}

TEST(SplitCommandWords, UnclosedQuotes) {
    for (const char* text : {"vim '", "'a", "\"a", "a\"b", "\"a\\", "'it\\'s'"}) {
        SCOPED_TRACE(text);
        auto words = split_command_words(text);
        ASSERT_FALSE(words.has_value());
        EXPECT_EQ(words.error().message(), "missing closing quote");
        EXPECT_EQ(fmt_split_error(words.error()), "missing closing quote");
    }
}

}  // namespace
}  // namespace plonte
