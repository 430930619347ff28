// Command-word splitting: any text splits or reports the unclosed quote, and
// the words, quoted again for a shell, split back into the same words.
#include "editor/editor.hpp"
#include "fuzz_input.hpp"

namespace {

std::string shell_quote(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plonte;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto words = split_command_words(text);
    if (!words) {
        fuzz::check(words.error().message() == "missing closing quote", "split error text");
        return 0;
    }
    std::string joined;
    for (const auto& word : *words) {
        if (!joined.empty()) joined += ' ';
        joined += shell_quote(word);
    }
    auto again = split_command_words(joined);
    fuzz::check(again.has_value(), "quoted words do not split", joined);
    fuzz::check(*again == *words, "quoted words split differently", joined);
    return 0;
}
