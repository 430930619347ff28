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
std::string fmt_template_error(const TemplateError& error);

// The template with its placeholders rendered; unknown placeholders and an
// unclosed "{{" stay as written. `time` is the current time of day, `date`
// the daily note's date, `title` its file name without extension.
std::expected<std::string, TemplateError> render_template(std::string_view template_text,
                                                          Date date, const TimeOfDay& time,
                                                          std::string_view title);

// Appends the rendered pattern to `out`; on an error `out` may hold part of it.
std::expected<void, TemplateError> render_date_pattern(std::string_view pattern, Date date,
                                                       const TimeOfDay& time, std::string& out);

// English month and weekday names: %b, %B, %a or %A of the date.
std::string format_date_directive(char directive, Date date);

}  // namespace plonte
