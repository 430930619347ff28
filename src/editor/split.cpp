// Splitting a command line into words the way a POSIX shell splits a simple
// command: blanks separate words, quotes and backslashes group and escape,
// "#" at a word start begins a comment; nothing is expanded.
#include "editor/internal.hpp"

namespace plonte {
namespace {

// The splitter's position in the text. The two backslash states differ in what a backslash and
// line feed do: before a word they leave no word at all, inside a word they join its two halves.
enum class State {
    BetweenWords,
    BackslashBeforeWord,
    InWord,
    BackslashInWord,
    InSingleQuotes,
    InDoubleQuotes,
    BackslashInDoubleQuotes,
    InComment,
};

// Only tab, line feed and space; a carriage return is an ordinary character.
bool separates_words(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

// The only failure is an unclosed quote, so the text never depends on the error value.
std::string fmt_split_error(const SplitError&) { return "missing closing quote"; }

std::string SplitError::message() const { return fmt_split_error(*this); }

// One pass over the bytes. `word` collects the current word, and it is pushed when a blank ends it
// or when the text ends. For example, `vim -c 'set ft=md'` gives "vim", "-c" and "set ft=md".
std::expected<std::vector<std::string>, SplitError> split_command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    State state = State::BetweenWords;
    // Bytes are enough: every special character is ASCII, and UTF-8
    // continuation bytes never look like one.
    for (const char c : text) {
        switch (state) {
            case State::BetweenWords:
                // Runs of blanks between words are skipped, so they never yield empty words.
                if (separates_words(c)) {
                } else if (c == '\\') {
                    state = State::BackslashBeforeWord;
                } else if (c == '\'') {
                    // A quote starts a word even if nothing is inside it. `''` closes into InWord
                    // with an empty word, and that empty word is pushed later.
                    state = State::InSingleQuotes;
                } else if (c == '"') {
                    state = State::InDoubleQuotes;
                } else if (c == '#') {
                    // '#' starts a comment only here; inside a word it is ordinary, so `a#b` stays
                    // one word.
                    state = State::InComment;
                } else {
                    word += c;
                    state = State::InWord;
                }
                break;
            case State::BackslashBeforeWord:
                // A backslash and line feed are a line continuation and are dropped whole.
                if (c == '\n') {
                    state = State::BetweenWords;
                } else {
                    word += c;
                    state = State::InWord;
                }
                break;
            case State::InWord:
                if (separates_words(c)) {
                    // The word is cleared after the move because a moved-from string's contents
                    // are unspecified.
                    words.push_back(std::move(word));
                    word.clear();
                    state = State::BetweenWords;
                } else if (c == '\\') {
                    state = State::BackslashInWord;
                } else if (c == '\'') {
                    state = State::InSingleQuotes;
                } else if (c == '"') {
                    state = State::InDoubleQuotes;
                } else {
                    word += c;
                }
                break;
            case State::BackslashInWord:
                // "ab", backslash, line feed, "cd" gives the single word "abcd".
                if (c != '\n') {
                    word += c;
                }
                state = State::InWord;
                break;
            case State::InSingleQuotes:
                // Every other byte is literal here, backslashes and line feeds included.
                if (c == '\'') {
                    state = State::InWord;
                } else {
                    word += c;
                }
                break;
            case State::InDoubleQuotes:
                if (c == '"') {
                    state = State::InWord;
                } else if (c == '\\') {
                    state = State::BackslashInDoubleQuotes;
                } else {
                    word += c;
                }
                break;
            case State::BackslashInDoubleQuotes:
                // Only these four and a line feed are escapes. `"a\"b"` gives `a"b`, while
                // `"a\zb"` keeps both bytes and gives `a\zb`.
                if (c == '"' || c == '$' || c == '\\' || c == '`') {
                    word += c;
                } else if (c != '\n') {
                    word += '\\';
                    word += c;
                }
                state = State::InDoubleQuotes;
                break;
            case State::InComment:
                // Quotes inside a comment are ignored, so they cannot cause an error.
                if (c == '\n') {
                    state = State::BetweenWords;
                }
                break;
        }
    }
    // An unclosed quote fails, and a trailing backslash is kept literally.
    switch (state) {
        case State::BetweenWords:
        case State::InComment: break;
        case State::InWord: words.push_back(std::move(word)); break;
        case State::BackslashBeforeWord: words.emplace_back("\\"); break;
        case State::BackslashInWord:
            word += '\\';
            words.push_back(std::move(word));
            break;
        case State::InSingleQuotes:
        case State::InDoubleQuotes:
        case State::BackslashInDoubleQuotes: return std::unexpected(SplitError{});
    }
    return words;
}

}  // namespace plonte
