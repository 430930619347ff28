// The preparation shared by the placed append, the removal and the task
// edits: prefix validation, the bare carriage-return refusal, the body and
// its outline.
#pragma once

#include <optional>

#include "structure/internal.hpp"

namespace plonte {

// The body of a note and the views of it that the edits need, all from one
// parse; that parse is kept only for an edit that may look into an item, and
// the block signatures only for one that verifies its result (the others get
// the ranges of the code blocks alone).
struct PreparedNote {
    explicit PreparedNote(EditMemory& memory)
        : outline(memory), signatures(edit_vector<BlockSignature>(memory)) {}

    std::size_t body_offset = 0;
    std::string_view body;
    Outline outline;
    EditVector<BlockSignature> signatures;
    std::vector<Range> code_blocks;  // when no signatures are kept
    std::optional<LineIndex> lines;  // of the body
    // The body's parse, kept for an edit that may look into an item.
    std::optional<KeptParse> parse;

    // The contents of the items of the top-level blocks that hold `item`, in
    // document order, from the kept parse: most removals need none.
    std::vector<ItemContent> item_contents_around(Range item) const;

    // Keeps only the signatures for the parse of a candidate: the rest,
    // the kept parse first, is done with once the place of the edit is known.
    void keep_only_signatures() {
        parse.reset();
        outline = Outline(signatures.get_allocator().memory());
        lines.reset();
    }
};

enum class ItemContents : bool { No, Yes };
enum class Signatures : bool { CodeBlocksOnly, All };

// `match` is the --match text of a removal or task edit, none for an append.
// Every table of the result, and the kept parse, live on `memory`.
std::expected<PreparedNote, StructureError> prepare_edit(EditMemory& memory, std::string_view note,
                                                         const Scope& scope,
                                                         std::optional<std::string_view> match,
                                                         ItemContents contents = ItemContents::No,
                                                         Signatures signatures = Signatures::All);

// An element is in scope of a range when its marker is at or after the
// range's start and it ends at or before the range's end.
bool in_scope(std::string_view body, Range element, Range range);

// The first line of an item after its marker and the blanks that follow it
// (a slice of `body`).
std::string_view bullet_text(const LineIndex& body_lines, Range item);

}  // namespace plonte
