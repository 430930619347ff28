// The preparation shared by the structure edits. Nothing of the note is looked
// at before every prefix is validated, so a bad prefix is always reported.
#include "structure/prepare.hpp"
#include "base/base.hpp"

#include "frontmatter/frontmatter.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Every view of the body from the one parse: the events go straight to the
// builders and none is kept.
class Views final : public MdEventSink {
public:
    Views(EditMemory& memory, const LineIndex& lines, PreparedNote& note, Signatures signatures)
        : outline(memory, lines), code_blocks_(note.code_blocks) {
        // Most blocks begin a line of their own: sized once for a typical
        // note rather than copied while it doubles. Capacity not written to
        // costs no memory.
        if (signatures == Signatures::All) {
            note.signatures.reserve(lines.breaks().size() + 16);
            signatures_.emplace(note.signatures);
        }
    }
    bool wants_inlines() const override { return false; }
    void event(const MdEvent& e) override {
        outline.event(e);
        if (signatures_) {
            signatures_->event(e);
        } else if (e.tag == MdTag::CodeBlock && e.phase == MdPhase::Start) {
            code_blocks_.push_back({e.start, e.end});
        }
    }

    OutlineBuilder outline;

private:
    std::vector<Range>& code_blocks_;
    std::optional<SignatureBuilder<EditVector<BlockSignature>>> signatures_;
};

}  // namespace

std::expected<PreparedNote, StructureError> prepare_edit(EditMemory& memory, std::string_view note,
                                                         const Scope& scope,
                                                         std::optional<std::string_view> match,
                                                         ItemContents contents, Signatures signatures) {
    for (const std::string& prefix : scope.under)
        if (auto ok = validate_prefix(prefix, PrefixRole::Heading); !ok) return std::unexpected(ok.error());
    for (const std::string& prefix : scope.under_bullet)
        if (auto ok = validate_prefix(prefix, PrefixRole::Bullet); !ok) return std::unexpected(ok.error());
    if (match)
        if (auto ok = validate_prefix(*match, PrefixRole::Bullet); !ok) return std::unexpected(ok.error());
    if (has_bare_carriage_return(note))
        return std::unexpected(StructureError{StructureError::Kind::BareCarriageReturn, {}, {}});
    PreparedNote prepared(memory);
    prepared.body_offset = body_offset(note);
    prepared.body = note.substr(prepared.body_offset);
    if (!parser_can_take(prepared.body))
        return std::unexpected(StructureError{StructureError::Kind::TooLarge, {}, {}});

    const LineIndex& lines = prepared.lines.emplace(memory, prepared.body);
    Views views(memory, lines, prepared, signatures);
    if (contents == ItemContents::Yes) {
        prepared.parse.emplace(memory, lines, views);
    } else {
        parse_markdown(memory, lines, views);
    }
    prepared.outline = views.outline.take();
    return prepared;
}

std::vector<ItemContent> PreparedNote::item_contents_around(Range item) const {
    if (!parse || !lines) internal_error("item contents asked of a note prepared without them");
    std::vector<ItemContent> contents;
    ItemContentBuilder builder(contents);
    parse->walk_blocks_holding(*lines, item.start, item.end, builder);
    return contents;
}

}  // namespace plonte
