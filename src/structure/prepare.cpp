// The preparation shared by the structure edits. Nothing of the note is looked
// at before every prefix is validated, so a bad prefix is always reported.
#include "structure/prepare.hpp"

#include "frontmatter/frontmatter.hpp"

namespace plonte {

std::expected<PreparedNote, StructureError> prepare_edit(std::string_view note, const Scope& scope,
                                                         std::optional<std::string_view> match) {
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
    prepared.outline = build_outline(prepared.body);
    return prepared;
}

}  // namespace plonte
