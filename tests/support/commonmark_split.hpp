// Splitting the CommonMark example file into its examples: each example's
// Markdown input and expected HTML, with "→" turned back into the tab it
// stands for. Header-only and free of the test framework, so that the tests
// and the fuzz script's seed tool split the file the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plonte::test_support {

struct CommonMarkExample {
    int number = 0;        // 1-based, in file order
    int line = 0;          // line of the opening fence in the file
    std::string section;   // text of the last heading before the example
    std::string markdown;  // input document
    std::string html;      // expected rendering
};

inline std::string commonmark_expand_tabs(std::string_view s) {
    constexpr std::string_view arrow = "\xE2\x86\x92";  // U+2192
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i, arrow.size()) == arrow) {
            out += '\t';
            i += arrow.size();
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Parses the text of the example file. An example runs from a line of 32
// backticks and " example" to a line of 32 backticks; a line "." separates
// its Markdown from its HTML.
inline std::vector<CommonMarkExample> parse_commonmark_examples(std::string_view text) {
    const std::string fence(32, '`');
    const std::string open = fence + " example";
    std::vector<CommonMarkExample> examples;
    CommonMarkExample current;
    enum { Outside, Markdown, Html } state = Outside;
    std::string section;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        ++line_number;
        const std::string expanded = commonmark_expand_tabs(line) + "\n";
        switch (state) {
            case Outside:
                if (line == open) {
                    current = CommonMarkExample{};
                    current.number = static_cast<int>(examples.size()) + 1;
                    current.line = line_number;
                    current.section = section;
                    state = Markdown;
                } else if (line.starts_with("#")) {
                    const std::size_t text_start = line.find_first_not_of("# ");
                    section = text_start == std::string_view::npos ? std::string()
                                                                   : std::string(line.substr(text_start));
                }
                break;
            case Markdown:
                if (line == ".") state = Html;
                else current.markdown += expanded;
                break;
            case Html:
                if (line == fence) {
                    examples.push_back(std::move(current));
                    state = Outside;
                } else {
                    current.html += expanded;
                }
                break;
        }
    }
    return examples;
}

}  // namespace plonte::test_support
