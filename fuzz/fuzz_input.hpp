// How a fuzz target reads its input: fields separated by the two bytes
// 00 01, so that a plain text (a note, a settings file) is a one-field input
// and every seed from the shared data works as it is; and a few helpers that
// pick and check things without printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace plonte::fuzz {

inline constexpr std::string_view field_separator{"\0\1", 2};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) {
        std::string_view rest(reinterpret_cast<const char*>(data), size);
        for (;;) {
            auto cut = rest.find(field_separator);
            fields_.push_back(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + field_separator.size());
        }
    }

    std::size_t size() const { return fields_.size(); }
    bool has(std::size_t index) const { return index < fields_.size(); }
    std::string_view field(std::size_t index, std::string_view fallback = {}) const {
        return has(index) ? fields_[index] : fallback;
    }

private:
    std::vector<std::string_view> fields_;
};

// Control bytes: a field read one byte at a time, zero once it runs out.
class Controls {
public:
    explicit Controls(std::string_view bytes) : bytes_(bytes) {}
    unsigned next() {
        if (position_ >= bytes_.size()) return 0;
        return static_cast<unsigned char>(bytes_[position_++]);
    }
    bool flag() { return (next() & 1) != 0; }
    std::size_t below(std::size_t limit) { return limit == 0 ? 0 : next() % limit; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// A broken invariant: report it and abort, which libFuzzer records as a crash
// together with the input that caused it.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

}  // namespace plonte::fuzz
