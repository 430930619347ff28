// The CommonMark parse as ordered start/end events with byte ranges, the one
// view of the parser that the structure edits read.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "structure/edit_memory.hpp"
#include "structure/line_index.hpp"

namespace plonte {

// The bytes from `start` up to `end` of a text.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
};

enum class MdTag { Paragraph, Heading, BlockQuote, CodeBlock, HtmlBlock, List, Item, Rule, Inline };
enum class MdPhase { Start, End, Leaf };

// Block elements get a Start and an End event with the same range: from the
// element's first character (a list item's marker, a fence, a `<`) to the end
// of its last line, terminator included. A Rule is a Leaf. The inline content
// of a paragraph or heading is one Inline leaf, from its first character to its
// last non-white one. Paragraphs of tight list items are not reported; their
// Inline leaf sits directly inside the item.
struct MdEvent {
    MdPhase phase;
    MdTag tag;
    std::size_t start;
    std::size_t end;
    int level = 0;                           // Heading
    bool fenced = false;                     // CodeBlock
    std::optional<std::int64_t> list_start;  // List: none for a bullet list
};

// Receives the events of one parse as they are produced, in document order.
class MdEventSink {
public:
    virtual void event(const MdEvent& e) = 0;
    // Whether the sink reads the Inline leaves; a sink that does not is not
    // given them.
    virtual bool wants_inlines() const { return true; }

protected:
    ~MdEventSink() = default;
};

// cmark aborts the process, which no caller can catch, when one of its
// buffers would grow past INT32_MAX / 2 bytes (cmark_strbuf_grow in its
// buffer.c). A buffer holds one line or the content of one block, never more
// than the whole text as cmark reads it: each NUL widened to the three bytes of
// U+FFFD, a tab that a container splits widened once per line to up to four
// spaces, and a line feed added after a last line that has none.
inline constexpr std::size_t kParserBufferLimit = INT32_MAX / 2;

// The most that any buffer of cmark's may need to parse `text` (above).
std::size_t parser_buffer_need(std::string_view text);
// Whether cmark can parse `text`, and `more` bytes of need besides, without
// aborting; every text handed to parse_markdown must pass.
bool parser_can_take(std::string_view text, std::size_t more = 0);

// Parses the text that `lines` indexes into `sink`, with the parser's memory
// from `memory`; a caller that needs the index after the parse makes it once
// for both.
void parse_markdown(EditMemory& memory, const LineIndex& lines, MdEventSink& sink);

// A parse whose tree is kept after its walk, so that the blocks around one
// range can be walked again. It holds its parser's memory, and is the newest
// parse: no other parse may start while it lives.
class KeptParse {
public:
    // Parses the text that `lines` indexes and walks all of it into `sink`.
    KeptParse(EditMemory& memory, const LineIndex& lines, MdEventSink& sink);
    ~KeptParse();
    KeptParse(KeptParse&&) noexcept;
    KeptParse& operator=(KeptParse&&) = delete;

    // Walks into `sink` again each top-level block whose range holds `start`
    // to `end`, with everything inside it, giving the events that the walk
    // of the whole text gave for it. `lines` indexes the same text.
    void walk_blocks_holding(const LineIndex& lines, std::size_t start, std::size_t end,
                             MdEventSink& sink) const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

}  // namespace plonte
