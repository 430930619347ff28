// The preparation shared by the structure edits. Nothing of the note is looked
// at before every prefix is validated, so a bad prefix is always reported.
#include "structure/prepare.hpp"

#include <utility>

#include "frontmatter/frontmatter.hpp"

namespace plonte {

std::expected<PreparedNote, StructureError> prepare_edit(std::string_view note, const Scope& scope,
                                                         std::optional<std::string_view> match,
                                                         KeepEvents keep) {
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
    std::vector<MdEvent> events = parse_markdown(prepared.body);
    prepared.outline = build_outline(prepared.body, events);
    prepared.signatures = collect_block_signatures(events);
    if (keep == KeepEvents::Yes) prepared.events = std::move(events);
    return prepared;
}

}  // namespace plonte
