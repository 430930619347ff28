// Settings files: any text either loads or is refused with a message, and
// the format-preserving document keeps a text byte for byte; setting or
// removing one top-level key gives a document that reads back with that key
// changed and every other top-level key as it was.
#include <sys/mman.h>
#include <unistd.h>

#include "config/config.hpp"
#include "fuzz_input.hpp"
#include "text/text.hpp"

namespace {

using namespace plonte;

bool same_value(const TomlValue& a, const TomlValue& b) {
    if (a.type != b.type || a.string != b.string || a.boolean != b.boolean ||
        a.elements.size() != b.elements.size())
        return false;
    for (std::size_t i = 0; i < a.elements.size(); ++i)
        if (!same_value(a.elements[i], b.elements[i])) return false;
    return true;
}

const TomlValue* find(const TomlDocument& document, std::string_view key) {
    for (const auto& [name, value] : document.top_level())
        if (name == key) return &value;
    return nullptr;
}

// Every top-level key of `before` but `changed` is in `after` with its value.
void check_others_kept(const TomlDocument& before, const TomlDocument& after, std::string_view changed) {
    for (const auto& [name, value] : before.top_level()) {
        if (name == changed) continue;
        const TomlValue* kept = find(after, name);
        fuzz::check(kept != nullptr && same_value(*kept, value), "another key changed", after.text());
    }
}

// Loading reads a path; a memory file serves without touching the disk.
std::string memory_file(std::string_view text) {
    static const int fd = memfd_create("settings", 0);
    if (fd < 0) fuzz::fail("memfd_create");
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        fuzz::fail("memory file write");
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    std::string_view text = input.field(0);
    fuzz::Controls controls(input.field(1));
    std::string_view value = input.field(2, "value");
    // Values come from the command line, whose parser lets only UTF-8 through.
    if (!is_valid_utf8(value)) value = "value";

    std::string path = memory_file(text);
    for (bool notebook : {false, true}) {
        auto loaded = load_config_file(path, notebook);
        if (!loaded) fuzz::check(!loaded.error().message().empty(), "empty config error message");
    }

    auto parsed = TomlDocument::parse(std::string(text));
    if (!parsed) {
        fuzz::check(!parsed.error().message().empty(), "empty parse error message");
        return 0;
    }
    fuzz::check(parsed->text() == text, "document changed the text");
    // The settings commands edit only the settings' own keys.
    std::string key(config_key_name(all_config_keys[controls.below(all_config_keys.size())]));

    std::string value_text;
    TomlValue expected;
    switch (controls.below(3)) {
        case 0:
            value_text = toml_string_text(value);
            expected = TomlValue{TomlValue::Type::String, std::string(value), false, {}};
            break;
        case 1:
            value_text = toml_bool_text(controls.flag());
            expected = TomlValue{TomlValue::Type::Boolean, "", value_text == "true", {}};
            break;
        default: {
            std::vector<std::string> items{std::string(value), "b"};
            value_text = toml_string_array_text(items);
            expected.type = TomlValue::Type::Array;
            for (const auto& item : items)
                expected.elements.push_back(TomlValue{TomlValue::Type::String, item, false, {}});
        }
    }

    TomlDocument edited = *parsed;
    edited.set(key, value_text);
    auto reread = TomlDocument::parse(edited.text());
    fuzz::check(reread.has_value(), "set made an invalid document", edited.text());
    const TomlValue* now = find(*reread, key);
    fuzz::check(now != nullptr && same_value(*now, expected), "set value reads back differently",
                edited.text());
    check_others_kept(*parsed, *reread, key);

    TomlDocument removed = *parsed;
    bool had = removed.contains(key);
    fuzz::check(removed.remove(key) == had, "remove reports the wrong presence");
    auto after = TomlDocument::parse(removed.text());
    fuzz::check(after.has_value(), "remove made an invalid document", removed.text());
    fuzz::check(!after->contains(key), "removed key still there", removed.text());
    check_others_kept(*parsed, *after, key);
    if (!had) fuzz::check(removed.text() == text, "removing an absent key changed the text");
    return 0;
}
