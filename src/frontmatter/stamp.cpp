// Stamping a note with its created and updated properties just before a
// write. A stamp that cannot be applied cleanly is left out, never forced.
#include "frontmatter/internal.hpp"

namespace plonte {

namespace {

// What a stamp key finds in the block. A duplicated key, a list or an opaque
// value blocks the stamp: overwriting it would lose data or pick one copy.
enum class Slot { Absent, Text, Blocked };

Slot stamp_slot(const std::vector<BlockEntry>& entries, std::string_view key) {
    const auto found = find_property(entries, key);
    if (!found) return Slot::Blocked;
    if (!*found) return Slot::Absent;
    return (*found)->value.as_text() ? Slot::Text : Slot::Blocked;
}

}  // namespace

std::expected<Stamp, FrontmatterError> validate_stamp(std::string_view created_key,
                                                      std::string_view updated_key, std::string_view value) {
    if (auto ok = validate_property_key(created_key); !ok) return std::unexpected(ok.error());
    if (auto ok = validate_property_key(updated_key); !ok) return std::unexpected(ok.error());
    if (auto ok = validate_property_value(value); !ok) return std::unexpected(ok.error());
    return Stamp(std::string(created_key), std::string(updated_key), std::string(value));
}

std::string stamp_note(std::string_view text, bool had_block, const Stamp& stamp) {
    NoteHead head = parse_note_head(text);
    NoteParts& parts = head.parts;
    // The write removed the block; the stamp does not bring it back.
    if (had_block && !parts.frontmatter) return std::string(text);
    FrontmatterBlock& block = get_or_insert_block(parts);
    if (is_foreign_block(block.entries)) return std::string(text);
    if (stamp_slot(block.entries, stamp.updated_key()) == Slot::Blocked) return std::string(text);
    const std::string_view eol = block_line_ending(block);
    if (!had_block) {
        const Slot created = stamp_slot(block.entries, stamp.created_key());
        if (created == Slot::Blocked) return std::string(text);
        if (created == Slot::Absent)
            upsert_property(block, make_text_property(stamp.created_key(), stamp.value(), eol));
    }
    upsert_property(block, make_text_property(stamp.updated_key(), stamp.value(), eol));
    return render_note_head(parts, head.body);
}

}  // namespace plonte
