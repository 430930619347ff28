// The preparation shared by the structure edits. Nothing of the note is looked
// at before every prefix is validated, so a bad prefix is always reported.
#include "structure/prepare.hpp"


#include "frontmatter/frontmatter.hpp"

namespace plonte {
namespace {

// Every view of the body from the one parse: the events go straight to the
// builders and none is kept.
class Views final : public MdEventSink {
public:
    Views(const LineIndex& lines, PreparedNote& note, ItemContents contents)
        : outline(lines), signatures_(note.signatures) {
        // Most blocks begin a line of their own: sized once for a typical
        // note rather than copied while it doubles. Capacity not written to
        // costs no memory.
        note.signatures.reserve(lines.breaks().size() + 16);
        if (contents == ItemContents::Yes) {
            note.item_contents.reserve(lines.breaks().size() + 16);
            items_.emplace(note.item_contents);
        }
    }
    void event(const MdEvent& e) override {
        outline.event(e);
        signatures_.event(e);
        if (items_) items_->event(e);
    }

    OutlineBuilder outline;

private:
    SignatureBuilder<LargeVector<BlockSignature>> signatures_;
    std::optional<ItemContentBuilder<LargeVector<ItemContent>>> items_;
};

}  // namespace

std::expected<PreparedNote, StructureError> prepare_edit(std::string_view note, const Scope& scope,
                                                         std::optional<std::string_view> match,
                                                         ItemContents contents) {
    for (const std::string& prefix : scope.under)
        if (auto ok = validate_prefix(prefix, PrefixRole::Heading); !ok) return std::unexpected(ok.error());
    for (const std::string& prefix : scope.under_bullet)
        if (auto ok = validate_prefix(prefix, PrefixRole::Bullet); !ok) return std::unexpected(ok.error());
    if (match)
        if (auto ok = validate_prefix(*match, PrefixRole::Bullet); !ok) return std::unexpected(ok.error());
    if (has_bare_carriage_return(note))
        return std::unexpected(StructureError{StructureError::Kind::BareCarriageReturn, {}, {}});
    PreparedNote prepared;
    prepared.body_offset = body_offset(note);
    prepared.body = note.substr(prepared.body_offset);
    if (!parser_can_take(prepared.body))
        return std::unexpected(StructureError{StructureError::Kind::TooLarge, {}, {}});

    const LineIndex& lines = prepared.lines.emplace(prepared.body);
    Views views(lines, prepared, contents);
    parse_markdown(lines, views);
    prepared.outline = views.outline.take();
    return prepared;
}

}  // namespace plonte
