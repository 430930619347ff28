// The starting text of a daily note that a write creates: the daily
// template, resolved inside the notebook and rendered for the note's day.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "day/day.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

struct DailySeed {
    // No seed: a missing note reads as empty text.
    struct None {};
    // The rendered template, the text of a note that does not exist yet.
    struct Text {
        std::string text;
    };
    // Why the template could not be used, as a finished message.
    struct Failed {
        std::string message;
    };

    std::variant<None, Text, Failed> value;
};

// Never fails: every failure of the template becomes `DailySeed::Failed`.
// `wanted` is false for the writes that never create a note.
DailySeed make_daily_seed(const Notebook& notebook, const std::optional<std::string>& daily_template,
                          bool wanted, Date date, const NotePath& note);

}  // namespace plonte
