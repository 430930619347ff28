// Whether a cmark parse makes inline nodes: the edits' own parses go without
// them, since their walk reads block nodes alone; every other parse keeps
// cmark's whole pass.
#pragma once

namespace plonte {

// While one lives, cmark parses on this thread skip the inline pass, in a
// build whose link wraps it (cmake/cmark.cmake, PLONTE_SKIP_INLINE_PASS); in
// any other build they stay whole. The blocks come out the same either way.
class BlocksOnlyParse {
public:
    BlocksOnlyParse();
    ~BlocksOnlyParse();
    BlocksOnlyParse(const BlocksOnlyParse&) = delete;
    BlocksOnlyParse& operator=(const BlocksOnlyParse&) = delete;

private:
    bool outer_;
};

}  // namespace plonte
