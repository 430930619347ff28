// Throughput of case folding, the inner loop of `search`: folds a large
// ASCII text and a large mixed-script text repeatedly into a reused buffer
// and prints the median rate of each.
#include <cstdio>
#include <ratio>
#include <string>

#include "spawn_timer.hpp"
#include "text/internal.hpp"

namespace {

// Appends whole copies of PIECE until the length reaches SIZE, so the result can pass SIZE by up
// to one piece less a byte: a 10-byte piece and SIZE 25 give 30 bytes. The reserve covers that
// overshoot.
std::string repeat_to(std::string_view piece, std::size_t size) {
    std::string out;
    out.reserve(size + piece.size());
    while (out.size() < size) out.append(piece);
    return out;
}

double median_mb_per_s(const std::string& text, int runs) {
    std::string buffer;
    // Times each fold in seconds. The same buffer is cleared and refilled by every call instead of
    // a new string being made.
    const double seconds = bench::median_call_time<std::ratio<1>>(runs, [&](int) {
        buffer.clear();
        plonte::case_fold_into(buffer, text);
        // Prints a warning whenever the folded text is shorter than half the input.
        if (buffer.size() < text.size() / 2) std::puts("unexpected output size");
    });
    // Decimal megabytes per second: 33,554,432 bytes folded in 0.05 s give about 671 MB/s.
    return static_cast<double>(text.size()) / 1e6 / seconds;
}

}  // namespace

int main() {
    // 32 MiB, 33,554,432 bytes; repeat_to may go a little past it.
    constexpr std::size_t size = 32 << 20;
    constexpr int runs = 21;
    const std::string ascii = repeat_to(
        "# Meeting Notes\n\n- [ ] Call Alice about the Q3 Budget (see [[Projects/Plan]])\n"
        "- [x] Send the DRAFT to Bob, CC the Team\n\nSome prose With Capitals, numbers 12345.\n",
        size);
    const std::string mixed = repeat_to(
        "## Reise nach M\u00fcnchen\n- Stra\u00dfe und GR\u00dcSSE, \u00c9t\u00e9 \u00e0 Paris\n"
        "- \u0394\u03b9\u03ac\u03b2\u03b1\u03c3\u03bc\u03b1 "
        "\u039a\u0395\u0399\u039c\u0395\u039d\u039f\u03a3, "
        "\u041f\u0440\u0438\u0432\u0435\u0442 \u041c\u0418\u0420, \u65e5\u672c\u8a9e\u306e\u30e1\u30e2\n"
        "Plain ASCII words between the others keep the text realistic.\n",
        size);
    std::printf("case_fold ascii: %8.0f MB/s\n", median_mb_per_s(ascii, runs));
    std::printf("case_fold mixed: %8.0f MB/s\n", median_mb_per_s(mixed, runs));
}
