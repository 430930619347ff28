// A note's frontmatter: any text splits and joins back byte for byte, and
// each property edit and the stamping either refuse (leaving the text alone)
// or give a note that reads back as the edit promised, with the body kept and
// no byte outside the edited property changed.
#include <algorithm>

#include "frontmatter/internal.hpp"
#include "fuzz_input.hpp"
#include "support/property_span.hpp"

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
    fuzz::check(new_parts.prefix + new_parts.body == old_parts.prefix + old_parts.body, "body changed",
                after);
}

void check_text_value(std::string_view note, std::string_view key, std::string_view value) {
    auto got = get_property(note, key);
    fuzz::check(got.has_value() && got->has_value(), "set property not found", note);
    const auto* text = (*got)->as_text();
    fuzz::check(text != nullptr && text->text == value, "set property reads back differently", note);
}

// An edit changes only the bytes of the edited property (or, dropping the
// block, only its fences and the property go) and never the body.
void check_local(std::string_view before, std::string_view after, std::string_view key) {
    const NoteParts old_parts = parse_note(before);
    const NoteParts new_parts = parse_note(after);
    if (old_parts.frontmatter && !new_parts.frontmatter) {
        fuzz::check(after == old_parts.prefix + old_parts.body, "dropping the block changed more", after);
        return;
    }
    const test_support::Span span = test_support::property_span(before, key);
    const std::size_t tail = before.size() - span.end;
    fuzz::check(after.size() >= span.begin + tail, "the edit cut into other bytes", after);
    fuzz::check(after.substr(0, span.begin) == before.substr(0, span.begin),
                "bytes before the property changed", after);
    fuzz::check(after.substr(after.size() - tail) == before.substr(span.end),
                "bytes after the property changed", after);
    fuzz::check(new_parts.body == old_parts.body, "the edit changed the body", after);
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
        check_local(note, *set, key);
    }

    if (auto unset = unset_property(note, key)) {
        check_parse(*unset);
        auto got = get_property(*unset, key);
        fuzz::check(got.has_value() && !got->has_value(), "unset property still there", *unset);
        check_body_kept(note, *unset);
        check_local(note, *unset, key);
        if (*unset != note) fuzz::check(has_frontmatter(note), "unset changed a note without block");
    }

    if (auto added = add_list_item(note, key, value)) {
        check_parse(*added);
        auto items = list_items(*added, key);
        fuzz::check(std::ranges::count(items, value) >= 1, "added item missing", *added);
        check_body_kept(note, *added);
        check_local(note, *added, key);
        // Adding it once more changes nothing.
        auto again = add_list_item(*added, key, value);
        fuzz::check(again.has_value() && *again == *added, "second add changed the note", *added);
    }

    // An item the list holds, when the control bytes ask for one.
    std::string item(value);
    if (const auto got = get_property(note, key); got && *got && (*got)->as_list() && controls.flag()) {
        const auto& items = (*got)->as_list()->items;
        if (!items.empty()) item = items[controls.below(items.size())];
    }
    if (auto removed = remove_list_item(note, key, item)) {
        check_parse(*removed);
        if (*removed != note) {
            auto items = list_items(*removed, key);
            fuzz::check(std::ranges::count(items, item) == 0, "removed item still there", *removed);
            check_body_kept(note, *removed);
            check_local(note, *removed, key);
        }
    }

    // Stamping never fails; when it changes the note, the updated key holds the stamp.
    std::string updated = controls.flag() ? key : std::string("updated");
    if (auto stamp = validate_stamp("created", updated, value)) {
        bool had_block = has_frontmatter(note) && controls.flag();
        std::string stamped = stamp_note(note, had_block, *stamp);
        check_parse(stamped);
        if (had_block == has_frontmatter(note))
            fuzz::check(parse_note(stamped).body == parts.body, "stamping changed the body", stamped);
        if (stamped != note) {
            check_text_value(stamped, updated, value);
            check_body_kept(note, stamped);
            fuzz::check(stamp_note(stamped, true, *stamp) == stamped, "stamping twice differs", stamped);
        }
    }
    return 0;
}
