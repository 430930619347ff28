// A light pass over raw TOML text that needs no reader: it follows the
// statements (key-value pairs and table headers) and the brackets of values
// to find nesting deeper than the reader survives, and where a statement
// begins. The reader cuts arrays and inline tables at a depth but builds a
// table per key part with no bound, and tearing down a tree thousands of
// tables deep overflows the stack; here every key part, array and inline
// table counts as one level, so no mix of them grows past the limit. Text
// this pass does not follow is left for the reader to reject.
#include <optional>
#include <vector>

#include "config/toml_document.hpp"
#include "config/toml_scan.hpp"

namespace plonte {
namespace {

class PreScan : TomlText {
public:
    // Scans up to the first statement that begins after `limit`.
    PreScan(std::string_view source, std::size_t limit) : TomlText{source}, limit_(limit) {}

    // The offset where the limit is first crossed, if it is.
    std::optional<std::size_t> run();
    // The start of the last statement begun at or before the limit.
    std::size_t statement() const { return statement_; }

private:
    // A container the scan is inside, at the level of the value it is: an
    // array's elements are one deeper, an inline table's pairs add their
    // key parts to it.
    struct Frame {
        bool array;
        std::size_t level;
    };

    void skip_blanks() { pos_ = TomlText::skip_blanks(pos_); }
    void skip_space() { pos_ = TomlText::skip_space(pos_); }
    // Blanks and a comment, then the line's end.
    bool at_statement_end() {
        pos_ = skip_comment(TomlText::skip_blanks(pos_));
        return at_line_end(pos_);
    }
    bool skip_string() {
        const auto end = string_end(pos_);
        if (end) pos_ = *end;
        return end.has_value();
    }
    bool skip_scalar();
    std::optional<std::size_t> key_parts();

    std::size_t limit_;
    std::size_t statement_ = 0;
    std::size_t pos_ = 0;
    std::vector<Frame> open_;
};

// Numbers, booleans and date-times (a date may be followed by a blank and a
// time); false when there is nothing.
bool PreScan::skip_scalar() {
    const auto ends = [this](std::size_t p) {
        const char c = at(p);
        return p >= text.size() || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ']' ||
               c == '}' || c == '#' || c == '[' || c == '{' || c == '"' || c == '\'' || c == '=';
    };
    const auto digit = [this](std::size_t p) { return at(p) >= '0' && at(p) <= '9'; };
    const std::size_t start = pos_;
    while (!ends(pos_)) ++pos_;
    if (pos_ - start == 10 && at(start + 4) == '-' && at(pos_) == ' ' && digit(pos_ + 1) && digit(pos_ + 2) &&
        at(pos_ + 3) == ':') {
        ++pos_;
        while (!ends(pos_)) ++pos_;
    }
    return pos_ > start;
}

// The number of parts of the key at the current position; nothing when no
// key stands there.
std::optional<std::size_t> PreScan::key_parts() {
    std::size_t parts = 0;
    for (;;) {
        skip_blanks();
        const char c = at(pos_);
        if (c == '"' || c == '\'') {
            if (starts_with(pos_, std::string(3, c)) || !skip_string()) return std::nullopt;
        } else {
            const std::size_t start = pos_;
            pos_ = skip_bare_key(pos_);
            if (pos_ == start) return std::nullopt;
        }
        ++parts;
        skip_blanks();
        if (at(pos_) != '.') return parts;
        ++pos_;
    }
}

// One loop with an explicit stack of open containers: neither long arrays
// nor deep brackets turn into deep calls.
std::optional<std::size_t> PreScan::run() {
    enum class State { Line, Pair, Value, AfterValue };
    State state = State::Line;
    std::size_t table_level = 0;  // where the pairs of the current table start
    std::size_t level = 0;        // Pair: the level its key parts add to; Value: the value's own
    pos_ = starts_with(0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        switch (state) {
            case State::Line: {
                skip_space();
                if (pos_ >= text.size() || pos_ > limit_) return std::nullopt;
                statement_ = pos_;
                if (at(pos_) != '[') {
                    level = table_level;
                    state = State::Pair;
                    break;
                }
                const std::size_t begin = pos_;
                const bool array_of_tables = starts_with(pos_, "[[");
                pos_ += array_of_tables ? 2 : 1;
                const auto parts = key_parts();
                if (!parts) return std::nullopt;
                if (*parts > toml_max_depth) return begin;
                if (!starts_with(pos_, array_of_tables ? "]]" : "]")) return std::nullopt;
                pos_ += array_of_tables ? 2 : 1;
                table_level = *parts;
                if (!at_statement_end()) return std::nullopt;
                break;
            }
            case State::Pair: {
                const std::size_t begin = pos_;
                const auto parts = key_parts();
                if (!parts) return std::nullopt;
                if (level + *parts > toml_max_depth) return begin;
                if (at(pos_) != '=') return std::nullopt;
                ++pos_;
                skip_blanks();
                level += *parts;
                state = State::Value;
                break;
            }
            case State::Value: {
                const char c = at(pos_);
                state = State::AfterValue;
                if (c == '"' || c == '\'') {
                    if (!skip_string()) return std::nullopt;
                } else if (c == '{') {
                    ++pos_;
                    open_.push_back({false, level});
                    skip_blanks();
                    if (at(pos_) != '}') state = State::Pair;
                } else if (c == '[') {
                    ++pos_;
                    open_.push_back({true, level});
                    skip_space();
                    if (at(pos_) != ']') {
                        if (++level > toml_max_depth) return pos_;
                        state = State::Value;
                    }
                } else if (!skip_scalar()) {
                    return std::nullopt;
                }
                break;
            }
            case State::AfterValue: {
                if (open_.empty()) {
                    if (!at_statement_end()) return std::nullopt;
                    state = State::Line;
                    break;
                }
                const Frame frame = open_.back();
                if (frame.array) skip_space();
                else skip_blanks();
                if (at(pos_) == (frame.array ? ']' : '}')) {
                    ++pos_;
                    open_.pop_back();
                    break;
                }
                if (at(pos_) != ',') return std::nullopt;
                ++pos_;
                level = frame.level;
                if (!frame.array) {
                    skip_blanks();
                    state = State::Pair;
                    break;
                }
                skip_space();
                if (at(pos_) == ']') break;  // a trailing comma; the bracket closes next round
                if (++level > toml_max_depth) return pos_;
                state = State::Value;
                break;
            }
        }
    }
}

}  // namespace

std::optional<std::size_t> find_toml_depth_fault(std::string_view text) {
    return PreScan(text, text.size()).run();
}

std::size_t toml_statement_start(std::string_view text, std::size_t offset) {
    PreScan scan(text, offset);
    scan.run();
    return scan.statement();
}

}  // namespace plonte
