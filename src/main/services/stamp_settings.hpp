// Whether a note write stamps the note, and with which keys and text: the
// stamp settings of one command and the stamp text of one note.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "frontmatter/frontmatter.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

struct StampSettings {
    std::string created_key;
    std::string updated_key;
    std::string format;
    // Normalised notebook-relative paths whose notes are never stamped.
    std::vector<std::string> exclude;
    bool enabled = true;
};

// The defaults fill every unset field: keys "created" and "updated", the
// default stamp format, no exclusions, stamping on.
StampSettings make_stamp_settings(Config config);

// The current local time in the stamp format, or nothing when stamping is
// off or the note lies under an exclude entry.
std::optional<std::string> stamp_text_for_note(const StampSettings& settings, const NotePath& note);

// The `Stamp` of one write of the note, or nothing when it is not stamped.
// Settings that passed validation always give a valid stamp.
std::optional<Stamp> stamp_for_note(const StampSettings& settings, const NotePath& note);

// True when `path` starts with `prefix`, whole component by whole component,
// each pair compared ignoring case.
bool path_starts_with_ignoring_case(std::string_view path, std::string_view prefix);

}  // namespace plonte
