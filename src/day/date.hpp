// The day module's values: a civil date, a time of day and the two together,
// and the range of dates the module supports.
#pragma once

#include <cstdint>

namespace plonte {

// A proleptic Gregorian date from -9999-01-01 to 9999-12-31, no time zone.
struct Date {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    friend bool operator==(const Date&, const Date&) = default;
};

struct TimeOfDay {
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-60 (a leap second passes through)
    std::int32_t nanosecond = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// A local date and time without offset or zone.
struct DateTime {
    Date date;
    TimeOfDay time;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

inline constexpr Date min_date{-9999, 1, 1};
inline constexpr Date max_date{9999, 12, 31};

}  // namespace plonte
