// Property lookup and placement in a block, and the five property operations
// behind the frontmatter commands: get, set, unset, add to a list and remove
// from a list.
#include <algorithm>

#include "base/base.hpp"
#include "frontmatter/internal.hpp"

namespace plonte {

namespace {

// Both helpers build the error alternatives returned by the editing operations.
std::unexpected<FrontmatterError> duplicate_key(std::string_view key) {
    return std::unexpected<FrontmatterError>(FrontmatterError::DuplicateKey{std::string(key)});
}

std::unexpected<FrontmatterError> foreign_block() {
    return std::unexpected<FrontmatterError>(FrontmatterError::ForeignBlock{});
}

// The checks every writing operation runs before looking at the note.
std::expected<void, FrontmatterError> validate_key_and_value(std::string_view key, std::string_view value) {
    // The key is checked first, so a bad key is reported even when the value is also bad.
    if (auto ok = validate_property_key(key); !ok) return ok;
    return validate_property_value(value);
}

// Parses the text again and compares the property with a list of exactly `items`. It is false when
// there is no block, when the key is absent or duplicated, or when the value differs in any way.
bool reads_as_list(std::string_view text, std::string_view key, const std::vector<std::string>& items) {
    const NoteParts parts = parse_note_head(text).parts;
    if (!parts.frontmatter) return false;
    const auto found = find_property(parts.frontmatter->entries, key);
    return found && *found && (*found)->value == PropertyValue{PropertyValue::List{items}};
}

// The note with the list property rewritten in block form. A block list also
// takes in the indented comment and dash lines that follow it, which the flow
// list it replaces left alone; where that would leave the list unreadable,
// the list is written in flow form instead, so that the edit reads back.
// Only the block is rendered and read back: the body cannot change where the
// block ends, so it is joined on once the form is chosen.
std::string render_list_edit(NoteHead head, std::string_view key, const std::vector<std::string>& items) {
    // `block` refers into head.parts, while block_form is a copy. The block-form attempt therefore
    // leaves head.parts unchanged for the flow-form attempt.
    FrontmatterBlock& block = *head.parts.frontmatter;
    const std::string_view eol = block_line_ending(block);
    NoteParts block_form = head.parts;
    upsert_property(*block_form.frontmatter, make_list_property(key, items, eol));
    if (reads_as_list(render_note(block_form), key, items)) return render_note_head(block_form, head.body);
    upsert_property(block, make_flow_list_property(key, items, eol));
    if (reads_as_list(render_note(head.parts), key, items)) return render_note_head(head.parts, head.body);
    // If neither form reads back, the block form is returned anyway.
    return render_note_head(block_form, head.body);
}

}  // namespace

// Scans every entry, so a second property with the same key fails even after a match. An absent
// key gives nullptr, not an error. Keys are compared byte for byte.
std::expected<const BlockEntry::Property*, FrontmatterError> find_property(
    const std::vector<BlockEntry>& entries, std::string_view key) {
    const BlockEntry::Property* found = nullptr;
    for (const BlockEntry& entry : entries) {
        const auto* property = entry.as_property();
        if (!property || property->key != key) continue;
        if (found) return duplicate_key(key);
        found = property;
    }
    return found;
}

// An absent key is a success with no list. Text gives NotAList, and any other value gives Opaque.
std::expected<std::optional<std::vector<std::string>>, FrontmatterError> get_list_property(
    const std::vector<BlockEntry>& entries, std::string_view key) {
    const auto found = find_property(entries, key);
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::nullopt;
    const PropertyValue& value = (*found)->value;
    if (const auto* list = value.as_list()) return list->items;
    if (value.as_text()) return std::unexpected(FrontmatterError::NotAList{std::string(key)});
    return std::unexpected(FrontmatterError::Opaque{std::string(key)});
}

// Replaces the first property with the same key in place, keeping its position among the entries;
// otherwise it appends at the end.
void upsert_property(FrontmatterBlock& block, BlockEntry property) {
    const auto* fresh = property.as_property();
    if (!fresh) internal_error("upsert_property given a raw line");
    for (BlockEntry& entry : block.entries) {
        if (const auto* existing = entry.as_property(); existing && existing->key == fresh->key) {
            entry = std::move(property);
            return;
        }
    }
    block.entries.push_back(std::move(property));
}

// Removes every property with the key. Raw lines stay, including any comments that followed a
// removed property.
std::vector<BlockEntry> remove_properties_named(std::vector<BlockEntry> entries, std::string_view key) {
    std::erase_if(entries, [&](const BlockEntry& entry) {
        const auto* property = entry.as_property();
        return property && property->key == key;
    });
    return entries;
}

// Drops every equal item, not only the first: [a, b, a] without a gives [b].
std::vector<std::string> list_items_except(const std::vector<std::string>& items, std::string_view item) {
    std::vector<std::string> kept;
    for (const std::string& i : items)
        if (i != item) kept.push_back(i);
    return kept;
}

// Returns no value when there is no block or no such key. An opaque value is an error, so callers
// only ever receive text or a list. This operation does not check for a foreign block.
std::expected<std::optional<PropertyValue>, FrontmatterError> get_property(std::string_view text,
                                                                           std::string_view key) {
    if (auto ok = validate_property_key(key); !ok) return std::unexpected(ok.error());
    const NoteParts parts = parse_note_head(text).parts;
    if (!parts.frontmatter) return std::nullopt;
    const auto found = find_property(parts.frontmatter->entries, key);
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::nullopt;
    if ((*found)->value.is_opaque()) return std::unexpected(FrontmatterError::Opaque{std::string(key)});
    return (*found)->value;
}

std::expected<std::string, FrontmatterError> set_property(std::string_view text, std::string_view key,
                                                          std::string_view value) {
    if (auto ok = validate_key_and_value(key, value); !ok) return std::unexpected(ok.error());
    NoteHead head = parse_note_head(text);
    FrontmatterBlock& block = get_or_insert_block(head.parts);
    if (is_foreign_block(block.entries)) return foreign_block();
    // The lookup runs only to refuse a duplicated key; upsert_property searches again on its own.
    if (auto found = find_property(block.entries, key); !found) return std::unexpected(found.error());
    upsert_property(block, make_text_property(key, value, block_line_ending(block)));
    return render_note_head(head.parts, head.body);
}

std::expected<std::string, FrontmatterError> unset_property(std::string_view text, std::string_view key) {
    if (auto ok = validate_property_key(key); !ok) return std::unexpected(ok.error());
    NoteHead head = parse_note_head(text);
    // With no block, or further down with no such key, the input comes back unchanged byte for
    // byte.
    if (!head.parts.frontmatter) return std::string(text);
    FrontmatterBlock& block = *head.parts.frontmatter;
    if (is_foreign_block(block.entries)) return foreign_block();
    const auto found = find_property(block.entries, key);
    if (!found) return std::unexpected(found.error());
    if (!*found) return std::string(text);
    block.entries = remove_properties_named(std::move(block.entries), key);
    // An emptied block goes, unless the body's own block would then be read
    // as the note's frontmatter.
    if (block.entries.empty() && !has_frontmatter(head.body)) head.parts.frontmatter.reset();
    return render_note_head(head.parts, head.body);
}

// An absent key starts a new list, and a text value fails with NotAList.
std::expected<std::string, FrontmatterError> add_list_item(std::string_view text, std::string_view key,
                                                           std::string_view item) {
    if (auto ok = validate_key_and_value(key, item); !ok) return std::unexpected(ok.error());
    NoteHead head = parse_note_head(text);
    FrontmatterBlock& block = get_or_insert_block(head.parts);
    if (is_foreign_block(block.entries)) return foreign_block();
    auto items = get_list_property(block.entries, key);
    if (!items) return std::unexpected(items.error());
    std::vector<std::string> list = items->value_or(std::vector<std::string>{});
    // An item already present, compared exactly, leaves the note untouched, so repeating an add
    // changes nothing.
    if (std::find(list.begin(), list.end(), item) != list.end()) return std::string(text);
    list.emplace_back(item);
    return render_list_edit(std::move(head), key, list);
}

// No block, no such key, or an item not in the list leaves the text unchanged. Removing the last
// item leaves an empty list rather than removing the property.
std::expected<std::string, FrontmatterError> remove_list_item(std::string_view text, std::string_view key,
                                                              std::string_view item) {
    if (auto ok = validate_key_and_value(key, item); !ok) return std::unexpected(ok.error());
    NoteHead head = parse_note_head(text);
    if (!head.parts.frontmatter) return std::string(text);
    FrontmatterBlock& block = *head.parts.frontmatter;
    if (is_foreign_block(block.entries)) return foreign_block();
    const auto items = get_list_property(block.entries, key);
    if (!items) return std::unexpected(items.error());
    if (!*items) return std::string(text);
    const std::vector<std::string> kept = list_items_except(**items, item);
    // An unchanged size means the item was not in the list.
    if (kept.size() == (*items)->size()) return std::string(text);
    return render_list_edit(std::move(head), key, kept);
}

}  // namespace plonte
