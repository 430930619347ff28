// Calendar arithmetic on proleptic Gregorian dates and the check that a
// date is one, private to the day module.
#pragma once

#include <cstdint>
#include <optional>

#include "day/date.hpp"

namespace plonte {

// A date of the proleptic Gregorian calendar within min_date..max_date.
bool is_valid_date(int year, int month, int day);

namespace calendar {

bool is_leap_year(int year);
int days_in_month(int year, int month);

// Days since 1970-01-01 (negative before it).
std::int64_t days_from_civil(Date date);
Date civil_from_days(std::int64_t days);

int weekday(Date date);      // 0 = Sunday ... 6 = Saturday
int day_of_year(Date date);  // 1-366

struct IsoWeek {
    int year;  // may be one off the calendar year near 1 January
    int week;  // 1-53
};
IsoWeek iso_week(Date date);

// The neighbouring day, or nothing outside -9999-01-01..9999-12-31.
std::optional<Date> next_day(Date date);
std::optional<Date> previous_day(Date date);

}  // namespace calendar
}  // namespace plonte
