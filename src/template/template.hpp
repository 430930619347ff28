// Daily templates: the {{date}}, {{time}}, {{title}} placeholders and the
// date and time patterns ({{date:dddd, D MMMM YYYY}}) they may carry.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "day/day.hpp"

namespace plonte {

struct TemplateError {
    enum class Kind {
        UnclosedBracket,   // format
        UnsupportedToken,  // format, token
    };
    Kind kind;
    std::string format;  // the whole pattern of the placeholder
    std::string token;

    std::string message() const;
};

// The template with its placeholders rendered; unknown placeholders and an
// unclosed "{{" stay as written. `time` is the current time of day, `date`
// the daily note's date, `title` its file name without extension.
std::expected<std::string, TemplateError> render_template(std::string_view template_text, Date date,
                                                          const TimeOfDay& time, std::string_view title);

}  // namespace plonte
