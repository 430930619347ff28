// A note's frontmatter as other modules see it: whether a note has a `---`
// fenced property block and where its body starts, the property edits behind
// the `frontmatter` commands, the key rule the settings share, and stamping
// created/updated properties. How a block is split, read and written lives in
// frontmatter/internal.hpp.
//
// Everything here is a pure function of its arguments. Reading never fails,
// and whatever an edit does not replace is written back byte for byte.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/variant_error.hpp"

namespace plonte {

// ---- Data model -------------------------------------------------------------

struct PropertyValue {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    struct List {
        std::vector<std::string> items;
        bool operator==(const List&) const = default;
    };
    // Any other shape; the property's lines are kept but not interpreted.
    struct Opaque {
        bool operator==(const Opaque&) const = default;
    };

    std::variant<Text, List, Opaque> shape;

    const Text* as_text() const { return std::get_if<Text>(&shape); }
    const List* as_list() const { return std::get_if<List>(&shape); }
    bool is_opaque() const { return std::holds_alternative<Opaque>(shape); }
    bool operator==(const PropertyValue&) const = default;
};

// ---- Note shape -------------------------------------------------------------

bool has_frontmatter(std::string_view text);
// Number of bytes before the body (byte order mark and block).
std::size_t body_offset(std::string_view text);

// ---- Errors -----------------------------------------------------------------

struct FrontmatterErrorCases {
    struct InvalidKey {
        std::string key;
        std::string reason;
        bool operator==(const InvalidKey&) const = default;
    };
    struct MultilineValue {
        std::string value;
        bool operator==(const MultilineValue&) const = default;
    };
    struct ForeignBlock {
        bool operator==(const ForeignBlock&) const = default;
    };
    struct UnprintableValue {
        std::string value;
        bool operator==(const UnprintableValue&) const = default;
    };
    struct DuplicateKey {
        std::string key;
        bool operator==(const DuplicateKey&) const = default;
    };
    struct Opaque {
        std::string key;
        bool operator==(const Opaque&) const = default;
    };
    struct NotAList {
        std::string key;
        bool operator==(const NotAList&) const = default;
    };

    using Variant = std::variant<InvalidKey, MultilineValue, ForeignBlock, UnprintableValue, DuplicateKey,
                                 Opaque, NotAList>;
};

struct FrontmatterError : VariantError<FrontmatterErrorCases> {
    using VariantError::VariantError;

    // The user-facing message.
    std::string message() const;
};

// ---- Property rules ---------------------------------------------------------

std::expected<void, FrontmatterError> validate_property_key(std::string_view key);

// ---- Property edits ---------------------------------------------------------
// Each returns the new note text (the input unchanged when there is nothing to
// do) or the first refusal; a refusal leaves the caller's text untouched.

std::expected<std::optional<PropertyValue>, FrontmatterError> get_property(std::string_view text,
                                                                           std::string_view key);
std::expected<std::string, FrontmatterError> set_property(std::string_view text, std::string_view key,
                                                          std::string_view value);
std::expected<std::string, FrontmatterError> unset_property(std::string_view text, std::string_view key);
std::expected<std::string, FrontmatterError> add_list_item(std::string_view text, std::string_view key,
                                                           std::string_view item);
std::expected<std::string, FrontmatterError> remove_list_item(std::string_view text, std::string_view key,
                                                              std::string_view item);

// ---- Stamping ---------------------------------------------------------------

// The created key, the updated key and the stamp text of one write; only
// `validate_stamp` makes one, so all three have passed the property rules.
class Stamp {
public:
    const std::string& created_key() const { return created_key_; }
    const std::string& updated_key() const { return updated_key_; }
    const std::string& value() const { return value_; }

private:
    friend std::expected<Stamp, FrontmatterError> validate_stamp(std::string_view, std::string_view,
                                                                 std::string_view);
    Stamp(std::string created_key, std::string updated_key, std::string value)
        : created_key_(std::move(created_key)),
          updated_key_(std::move(updated_key)),
          value_(std::move(value)) {}

    std::string created_key_;
    std::string updated_key_;
    std::string value_;
};

std::expected<Stamp, FrontmatterError> validate_stamp(std::string_view created_key,
                                                      std::string_view updated_key, std::string_view value);

// Applies the stamp to the text about to be written. `had_block`: the note
// existed and had a block before this write. Never fails: when the stamp
// cannot be applied cleanly the text comes back unchanged.
std::string stamp_note(std::string_view text, bool had_block, const Stamp& stamp);

}  // namespace plonte
