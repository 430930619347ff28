// The wrap of cmark's inline pass, and the flag that turns it off.
#include "structure/inline_pass.hpp"

#include <cmark.h>

namespace plonte {
namespace {

thread_local bool blocks_only_parse = false;

}  // namespace

BlocksOnlyParse::BlocksOnlyParse() : outer_(blocks_only_parse) { blocks_only_parse = true; }
BlocksOnlyParse::~BlocksOnlyParse() { blocks_only_parse = outer_; }

}  // namespace plonte

#ifdef PLONTE_SKIP_INLINE_PASS
// cmark's inline pass, one call per paragraph and heading, which the link
// sends here: skipped while a BlocksOnlyParse lives, since every block is
// final before the pass starts. cmark frees the block's text after this call
// either way. The prototype is cmark's own, which no installed header
// declares; cmake/cmark.cmake wraps only the versions it was checked against.
extern "C" void __real_cmark_parse_inlines(cmark_mem* mem, cmark_node* block, void* references, int options);
extern "C" void __wrap_cmark_parse_inlines(cmark_mem* mem, cmark_node* block, void* references, int options);
extern "C" void __wrap_cmark_parse_inlines(cmark_mem* mem, cmark_node* block, void* references, int options) {
    if (!plonte::blocks_only_parse) __real_cmark_parse_inlines(mem, block, references, options);
}
#endif
