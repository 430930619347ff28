// What every module stands on, below the text helpers: operating system
// error texts, the end of the program on a broken invariant (internal_error)
// and the memory mappings and page advice. The error types' shape and the
// visitor made of lambdas have headers of their own beside this one
// (variant_error.hpp, overloaded.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plonte {

// "<system description> (os error N)".
std::string os_error_text(int error_number);

// Ends the program for a broken internal invariant that no input reaches.
[[noreturn]] void internal_error(std::string_view what);

// ---- Memory pages (pages.cpp: every mapping and page advice of plonte) ------

// Faults in the pages wholly inside `bytes` at `p`, a fresh buffer about to
// be written from start to end, in one call instead of one fault a page:
// only advice, ignored where the system lacks it, and skipped below
// kPopulated, where a buffer is as likely to be reused memory.
inline constexpr std::size_t kPopulated = std::size_t{64} << 10;
void populate_for_writing(void* p, std::size_t bytes) noexcept;

// `bytes` of zeroed memory starting on a huge-page boundary and advised for
// huge pages, or null; given back with unmap_huge_pages(p, bytes). For
// memory that is written once from start to end: faulting many megabytes in
// 4 KiB at a time costs more than writing them.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
void* map_huge_pages(std::size_t bytes) noexcept;
void unmap_huge_pages(void* p, std::size_t bytes) noexcept;

}  // namespace plonte
