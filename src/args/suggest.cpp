// Similar-name suggestions for misspelt subcommands, options and values.
#include <algorithm>
#include <vector>

#include "args/internal.hpp"

namespace plonte::args {

// Scores from 0 to 1. Example: "help" and "hlep" have window 4/2 − 1 = 1, four matches and two
// out-of-order matches (one transposition), so jaro = (1 + 1 + 3/4)/3 ≈ 0.917; one shared first
// letter adds 0.1 × 0.083, giving about 0.925.
double jaro_winkler(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const std::size_t window = std::max(a.size(), b.size()) / 2 - (std::max(a.size(), b.size()) >= 2 ? 1 : 0);
    std::vector<bool> a_matched(a.size()), b_matched(b.size());
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t lo = i > window ? i - window : 0;
        const std::size_t hi = std::min(b.size(), i + window + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            if (b_matched[j] || a[i] != b[j]) continue;
            a_matched[i] = b_matched[j] = true;
            ++matches;
            break;
        }
    }
    if (matches == 0) return 0.0;
    std::size_t transpositions = 0;
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!a_matched[i]) continue;
        while (!b_matched[j]) ++j;
        if (a[i] != b[j]) ++transpositions;
        ++j;
    }
    const double m = static_cast<double>(matches);
    const double jaro = (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
                         (m - static_cast<double>(transpositions) / 2.0) / m) /
                        3.0;
    // The shared prefix counts up to four characters, so the bonus closes at most 0.4 of the gap
    // to 1.
    std::size_t prefix = 0;
    while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    return jaro + static_cast<double>(prefix) * 0.1 * (1.0 - jaro);
}

// Yields nothing for an empty list or when no score reaches 0.8. A score of exactly 0.8 qualifies;
// among equal top scores, the earliest candidate wins, since a later one must score strictly
// higher.
std::optional<std::string_view> most_similar(std::string_view given,
                                             std::span<const std::string_view> candidates) {
    // Below this, suggestions are more often noise than help.
    constexpr double threshold = 0.8;
    std::optional<std::string_view> best;
    double best_score = threshold;
    for (const std::string_view candidate : candidates) {
        const double score = jaro_winkler(given, candidate);
        if (score > best_score || (score == best_score && !best)) {
            best = candidate;
            best_score = score;
        }
    }
    return best;
}

}  // namespace plonte::args
