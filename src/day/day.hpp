// Dates and date formats: civil dates, the --date value, the daily file-name
// and stamp formats (validated once, then rendered without failure), their
// defaults, and the current local date and time.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "day/date.hpp"

namespace plonte {

struct DayError {
    enum class Kind {
        InvalidDate,          // text = the --date value, detail = parse fault
        InvalidDateFormat,    // text = format, detail = format fault
        EmptyFileName,        // text = format
        LineBreakInFileName,  // text = format
        InvalidStampFormat,   // text = format, detail = format fault
        EmptyStamp,           // text = format
        UnprintableStamp,     // text = format
    };
    Kind kind;
    std::string text;
    std::string detail;

    std::string message() const;
};

// "today", "yesterday", "tomorrow" (clamped to the supported range) or a
// strict YYYY-MM-DD.
std::expected<Date, DayError> parse_day(std::string_view text, Date today);

// Both give the format back unchanged when it renders the fixed sample.
std::expected<std::string, DayError> validate_date_format(std::string_view format);
std::expected<std::string, DayError> validate_stamp_format(std::string_view format);

// Render with a format that passed the matching validation; any other
// format is an internal error.
std::string format_date(std::string_view format, Date date);
std::string format_stamp(std::string_view format, const DateTime& date_time);

std::string default_daily_date_format();  // "%Y-%m-%d"
std::string default_stamp_format();       // "%Y-%m-%dT%H:%M:%S"

// The current date and time in the system time zone (TZ, TZDIR honoured).
// A clock outside the supported range is an internal error.
DateTime now_local();
Date today_local();

}  // namespace plonte
