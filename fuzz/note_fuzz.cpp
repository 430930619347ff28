// A note's frontmatter: any text splits and joins back byte for byte, and
// each property edit and the stamping either refuse (leaving the text alone)
// or give a note that reads back as the edit promised, with the body kept.
#include <algorithm>

#include "frontmatter/internal.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace plonte;

// A key to edit: one that the note already has, or the input's own.
std::string pick_key(const NoteParts& parts, fuzz::Controls& controls, std::string_view given) {
    std::vector<std::string> keys;
    if (parts.frontmatter)
        for (const auto& entry : parts.frontmatter->entries)
            if (const auto* property = entry.as_property()) keys.push_back(property->key);
    if (!keys.empty() && controls.flag()) return keys[controls.below(keys.size())];
    return given.empty() ? std::string("tags") : std::string(given);
}

void check_parse(std::string_view text) {
    NoteParts parts = parse_note(text);
    fuzz::check(render_note(parts) == text, "parse/render round trip", text);
    fuzz::check(has_frontmatter(text) == parts.frontmatter.has_value(), "has_frontmatter");
    fuzz::check(body_offset(text) + parts.body.size() == text.size(), "body_offset");
    fuzz::check(text.substr(body_offset(text)) == parts.body, "body is the tail");
    if (parts.frontmatter) {
        const auto& block = *parts.frontmatter;
        fuzz::check(block.open == "---\n" || block.open == "---\r\n", "open fence");
        for (const auto& entry : block.entries)
            if (const auto* property = entry.as_property())
                fuzz::check(!property->lines.empty(), "property without lines");
    }
}

// What is left of the note outside its block must not move. A byte order
// mark that opened the body becomes the note's own when an edit drops the
// block before it; the bytes are the same.
void check_body_kept(std::string_view before, std::string_view after) {
    NoteParts old_parts = parse_note(before);
    NoteParts new_parts = parse_note(after);
    fuzz::check(new_parts.prefix + new_parts.body == old_parts.prefix + old_parts.body,
                "body changed", after);
}

void check_text_value(std::string_view note, std::string_view key, std::string_view value) {
    auto got = get_property(note, key);
    fuzz::check(got.has_value() && got->has_value(), "set property not found", note);
    const auto* text = (*got)->as_text();
    fuzz::check(text != nullptr && text->text == value, "set property reads back differently",
                note);
}

std::vector<std::string> list_items(std::string_view note, std::string_view key) {
    auto got = get_property(note, key);
    fuzz::check(got.has_value() && got->has_value(), "list property not found", note);
    const auto* list = (*got)->as_list();
    fuzz::check(list != nullptr, "list property is no list", note);
    return list->items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    std::string_view note = input.field(0);
    fuzz::Controls controls(input.field(1));
    std::string_view value = input.field(3, "2024-01-02");

    check_parse(note);
    NoteParts parts = parse_note(note);
    std::string key = pick_key(parts, controls, input.field(2));

    if (auto set = set_property(note, key, value)) {
        check_parse(*set);
        check_text_value(*set, key, value);
        check_body_kept(note, *set);
    }

    if (auto unset = unset_property(note, key)) {
        check_parse(*unset);
        auto got = get_property(*unset, key);
        fuzz::check(got.has_value() && !got->has_value(), "unset property still there", *unset);
        check_body_kept(note, *unset);
        if (*unset != note)
            fuzz::check(has_frontmatter(note), "unset changed a note without block");
    }

    if (auto added = add_list_item(note, key, value)) {
        check_parse(*added);
        auto items = list_items(*added, key);
        fuzz::check(std::ranges::count(items, value) >= 1, "added item missing", *added);
        check_body_kept(note, *added);
        // Adding it once more changes nothing.
        auto again = add_list_item(*added, key, value);
        fuzz::check(again.has_value() && *again == *added, "second add changed the note", *added);
    }

    if (auto removed = remove_list_item(note, key, value)) {
        check_parse(*removed);
        if (*removed != note) {
            auto items = list_items(*removed, key);
            fuzz::check(std::ranges::count(items, value) == 0, "removed item still there",
                        *removed);
            check_body_kept(note, *removed);
        }
    }

    // Stamping never fails; when it changes the note, the updated key holds the stamp.
    std::string updated = controls.flag() ? key : std::string("updated");
    if (auto stamp = validate_stamp("created", updated, value)) {
        bool had_block = has_frontmatter(note) && controls.flag();
        std::string stamped = stamp_note(note, had_block, *stamp);
        check_parse(stamped);
        if (stamped != note) {
            check_text_value(stamped, updated, value);
            check_body_kept(note, stamped);
            fuzz::check(stamp_note(stamped, true, *stamp) == stamped, "stamping twice differs",
                        stamped);
        }
    }
    return 0;
}
