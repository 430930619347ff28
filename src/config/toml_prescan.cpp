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

namespace plonte {
namespace {

class PreScan {
public:
    // Scans up to the first statement that begins after `limit`.
    PreScan(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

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

    char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    bool starts_with(std::size_t pos, std::string_view s) const {
        return pos <= text_.size() && text_.substr(pos).starts_with(s);
    }
    void skip_blanks() {
        while (at(pos_) == ' ' || at(pos_) == '\t') ++pos_;
    }
    void skip_comment() {
        if (at(pos_) != '#') return;
        while (pos_ < text_.size() && at(pos_) != '\n') ++pos_;
    }
    // Blanks, comments and line breaks, as arrays allow.
    void skip_space() {
        for (;;) {
            skip_blanks();
            skip_comment();
            if (at(pos_) == '\n') ++pos_;
            else if (starts_with(pos_, "\r\n")) pos_ += 2;
            else return;
        }
    }
    bool at_line_end() const { return pos_ >= text_.size() || at(pos_) == '\n' || starts_with(pos_, "\r\n"); }

    bool skip_string();
    bool skip_scalar();
    std::optional<std::size_t> key_parts();

    std::string_view text_;
    std::size_t limit_;
    std::size_t statement_ = 0;
    std::size_t pos_ = 0;
    std::vector<Frame> open_;
};

// A string of any of the four kinds; false when it does not end.
bool PreScan::skip_string() {
    const char quote = at(pos_);
    const std::string delimiter(3, quote);
    if (starts_with(pos_, delimiter)) {
        pos_ += 3;
        for (;;) {
            if (pos_ >= text_.size()) return false;
            if (starts_with(pos_, delimiter)) {
                pos_ += 3;
                for (int extra = 0; extra < 2 && at(pos_) == quote; ++extra) ++pos_;
                return true;
            }
            pos_ += quote == '"' && at(pos_) == '\\' ? 2U : 1U;
        }
    }
    ++pos_;
    for (;;) {
        if (pos_ >= text_.size() || at(pos_) == '\n') return false;
        if (at(pos_) == quote) {
            ++pos_;
            return true;
        }
        pos_ += quote == '"' && at(pos_) == '\\' ? 2U : 1U;
    }
}

// Numbers, booleans and date-times (a date may be followed by a blank and a
// time); false when there is nothing.
bool PreScan::skip_scalar() {
    const auto ends = [this](std::size_t p) {
        const char c = at(p);
        return p >= text_.size() || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ']' ||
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
            while ((at(pos_) >= 'A' && at(pos_) <= 'Z') || (at(pos_) >= 'a' && at(pos_) <= 'z') ||
                   (at(pos_) >= '0' && at(pos_) <= '9') || at(pos_) == '_' || at(pos_) == '-')
                ++pos_;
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
                if (pos_ >= text_.size() || pos_ > limit_) return std::nullopt;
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
                skip_blanks();
                skip_comment();
                if (!at_line_end()) return std::nullopt;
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
                    skip_blanks();
                    skip_comment();
                    if (!at_line_end()) return std::nullopt;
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
