// Calendar arithmetic: whether a date is one, day counts, weekdays, days of
// the year, ISO weeks and stepping one day, all on the proleptic Gregorian
// calendar.
#include "day/calendar.hpp"

namespace plonte {

// Every field is checked before days_in_month runs, so its month table is only indexed with 1-12;
// the year bounds come from min_date and max_date.
bool is_valid_date(int year, int month, int day) {
    return year >= min_date.year && year <= max_date.year && month >= 1 && month <= 12 && day >= 1 &&
           day <= calendar::days_in_month(year, month);
}

namespace calendar {

// Divisible by 4, except centuries not divisible by 400: 1900 is not a leap year, 2000 is.
bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(int year, int month) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year)) {
        return 29;
    }
    return lengths[month - 1];
}

// Eras of 400 years make the count exact for negative years too.
std::int64_t days_from_civil(Date date) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before: 2000-02-29 becomes day 365 of year 1999.
    std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Floor division into 400-year eras of 146097 days; subtracting 399 first rounds negative
    // years down, so year -1 lands in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // The offset makes 1970-01-01 zero: there y is 1969, era 4, year_of_era 369, day_of_year 306
    // and day_of_era 135080, and 4 * 146097 + 135080 = 719468.
    return era * 146097 + day_of_era - 719468;
}

Date civil_from_days(std::int64_t days) {
    days += 719468;
    // Undoes days_from_civil step by step, with the same floor trick for days before the first
    // era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return Date{year, month, day};
}

int weekday(Date date) {
    // 1970-01-01 was a Thursday.
    const std::int64_t w = (days_from_civil(date) + 4) % 7;
    // The remainder is negative before 1970, so 7 is added: 1969-12-27 gives (-5 + 4) % 7 = -1,
    // hence 6, a Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

int day_of_year(Date date) {
    return static_cast<int>(days_from_civil(date) - days_from_civil(Date{date.year, 1, 1})) + 1;
}

namespace {

// Monday of ISO week 1: the week holding 4 January.
std::int64_t iso_year_start(int year) {
    const Date jan4{year, 1, 4};
    // Renumbers so Monday is 0 and Sunday 6; subtracting that steps back to the Monday of 4
    // January's week.
    const int monday_based = (weekday(jan4) + 6) % 7;
    return days_from_civil(jan4) - monday_based;
}

}  // namespace

IsoWeek iso_week(Date date) {
    const std::int64_t days = days_from_civil(date);
    int year = date.year;
    // A date can lie in the neighbouring ISO year: 2021-01-01, a Friday, falls before 2021's week
    // 1 (which starts on 4 January) and so counts as week 53 of 2020.
    if (days >= iso_year_start(year + 1)) {
        ++year;
    } else if (days < iso_year_start(year)) {
        --year;
    }
    return IsoWeek{year, static_cast<int>((days - iso_year_start(year)) / 7) + 1};
}

std::optional<Date> next_day(Date date) {
    if (date == max_date) {
        return std::nullopt;
    }
    return civil_from_days(days_from_civil(date) + 1);
}

std::optional<Date> previous_day(Date date) {
    if (date == min_date) {
        return std::nullopt;
    }
    return civil_from_days(days_from_civil(date) - 1);
}

}  // namespace calendar
}  // namespace plonte
