// The CommonMark examples of the test data, for the tests that sweep over
// them.
#pragma once

#include <string>
#include <vector>

#include "support/commonmark_split.hpp"
#include "support/read_file.hpp"

namespace plonte::test_support {

// An unreadable file fails the calling test and gives no examples.
inline std::vector<CommonMarkExample> read_commonmark_examples(const std::string& path) {
    return parse_commonmark_examples(read_file(path));
}

inline std::string commonmark_examples_path() {
    return std::string(PLONTE_TEST_DATA) + "/commonmark/commonmark-0.30.txt";
}

}  // namespace plonte::test_support
