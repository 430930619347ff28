// Shared by the files of the template module, not part of its interface:
// the date and time patterns a placeholder may carry.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "template/template.hpp"

namespace plonte {

// The text behind TemplateError::message().
std::string fmt_template_error(const TemplateError& error);

// Appends the rendered pattern to `out`; on an error `out` may hold part of it.
std::expected<void, TemplateError> render_date_pattern(std::string_view pattern, Date date,
                                                       const TimeOfDay& time, std::string& out);

// English month and weekday names: %b, %B, %a or %A of the date.
std::string format_date_directive(char directive, Date date);

}  // namespace plonte
