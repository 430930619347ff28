// The date-time facility behind the day module: strftime-style rendering of
// a date-only or a date-and-time record, and the strict "%Y-%m-%d" parse.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "day/date.hpp"

namespace plonte::strftime {

// A record holds a date and, for stamps, a time of day. It never holds an
// offset, a zone or an instant, so directives needing those always fail.
struct Record {
    Date date;
    std::optional<TimeOfDay> time;
};

// The rendered text, or a short description of why the format cannot be
// rendered for this kind of record.
std::expected<std::string, std::string> render(std::string_view format, const Record& record);

// Exactly "%Y-%m-%d": an optional minus and 1-4 year digits, 1-2 month
// digits, 1-2 day digits, a valid date, nothing before or after.
std::expected<Date, std::string> parse_ymd(std::string_view text);

}  // namespace plonte::strftime
