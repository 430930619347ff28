/*
 * Checks the day code end to end. It renders every strftime directive and flag on a fixed stamp,
 * with and without a time of day, and covers calendar edges: ISO weeks, day of year, leap
 * centuries, and years from -9999 to 9999. It also covers 12-hour clock forms and the exact
 * refusal messages for date and timestamp formats. Finally it parses keywords and YYYY-MM-DD dates
 * against a given today, and checks that the local clock follows TZ.
 */
#include <gtest/gtest.h>

#include <string>

#include "day/calendar.hpp"
#include "day/day.hpp"
#include "day/internal.hpp"
#include "day/strftime.hpp"

namespace plonte {
namespace {

const Date sample_date{2001, 2, 3};  // a Saturday
// The fourth time field is nanoseconds, which %f prints as nine digits: 000000007.
const DateTime sample_stamp{sample_date, TimeOfDay{4, 5, 6, 7}};

TEST(Strftime, EveryDirectiveOnBothRecords) {
    struct Case {
        const char* format;
        const char* expected;
        bool date_only_too;  // also valid for a date without a time of day
    };
    // %j gives 034 because the 31 days of January plus 3 make day 34. date_only_too marks
    // directives that need no time of day; every other directive must fail on a date alone. The
    // flag - drops padding, _ pads with spaces and 0 pads with zeros. On names, and on a
    // four-digit year, the flags change nothing.
    const Case cases[] = {
        {"%Y", "2001", true},
        {"%C", "20", true},
        {"%y", "01", true},
        {"%G", "2001", true},
        {"%g", "01", true},
        {"%m", "02", true},
        {"%b", "Feb", true},
        {"%B", "February", true},
        {"%h", "Feb", true},
        {"%d", "03", true},
        {"%e", " 3", true},
        {"%a", "Sat", true},
        {"%A", "Saturday", true},
        {"%w", "6", true},
        {"%u", "6", true},
        {"%U", "04", true},
        {"%W", "05", true},
        {"%V", "05", true},
        {"%j", "034", true},
        {"%D", "02/03/01", true},
        {"%F", "2001-02-03", true},
        {"%x", "02/03/01", true},
        {"%v", " 3-Feb-2001", true},
        {"%n", "\n", true},
        {"%t", "\t", true},
        {"%%", "%", true},
        {"%H", "04", false},
        {"%k", " 4", false},
        {"%I", "04", false},
        {"%l", " 4", false},
        {"%P", "am", false},
        {"%p", "AM", false},
        {"%M", "05", false},
        {"%S", "06", false},
        {"%R", "04:05", false},
        {"%T", "04:05:06", false},
        {"%X", "04:05:06", false},
        {"%r", "04:05:06 AM", false},
        {"%c", "Sat Feb  3 04:05:06 2001", false},
        {"%f", "000000007", false},
        // Flags apply to numbers and are ignored elsewhere.
        {"%-d", "3", true},
        {"%_d", " 3", true},
        {"%0e", "03", true},
        {"%-e", "3", true},
        {"%-j", "34", true},
        {"%_m", " 2", true},
        {"%-Y", "2001", true},
        {"%_Y", "2001", true},
        {"%-B", "February", true},
        {"%-H", "4", false},
        {"%_H", " 4", false},
        {"%0k", "04", false},
        {"%-l", "4", false},
        {"%-f", "7", false},
        {"day %d of %B, %Y", "day 03 of February, 2001", true},
        {"\xc3\xa9t\xc3\xa9 %Y", "\xc3\xa9t\xc3\xa9 2001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // render takes the date and an optional time, and passing nullopt renders a plain date.
        auto with_time = strftime::render(c.format, {sample_stamp.date, sample_stamp.time});
        ASSERT_TRUE(with_time.has_value()) << with_time.error();
        EXPECT_EQ(*with_time, c.expected);
        auto date_only = strftime::render(c.format, {sample_date, std::nullopt});
        if (c.date_only_too) {
            ASSERT_TRUE(date_only.has_value()) << date_only.error();
            EXPECT_EQ(*date_only, c.expected);
        } else {
            EXPECT_FALSE(date_only.has_value());
        }
    }
}

TEST(Strftime, CalendarEdges) {
    struct Case {
        Date date;
        const char* format;
        const char* expected;
    };
    // ISO weeks start on Monday, so 2005-01-01, a Saturday, is still week 53 of 2004. March 1 is
    // day 060 in 1900, a century year that is not leap, and day 061 in 2000, which is leap. %C and
    // %y use floored division: -1 gives -01 and 99, and -9999 gives -100 and 01. Year padding
    // counts four digits and puts the sign in front, so -5 gives -0005, or "   -5" with _.
    const Case cases[] = {
        // ISO weeks that belong to the neighbouring year.
        {{2005, 1, 1}, "%G %g %V %U %W %j", "2004 04 53 00 00 001"},
        {{2008, 12, 29}, "%G %g %V %U %W %a", "2009 09 01 52 52 Mon"},
        {{2010, 1, 3}, "%G %V %U %W %u %w", "2009 53 01 00 7 0"},
        {{2024, 12, 31}, "%G %V %j %a", "2025 01 366 Tue"},
        {{2024, 2, 29}, "%F %j %A", "2024-02-29 060 Thursday"},
        {{1900, 3, 1}, "%j", "060"},
        {{2000, 3, 1}, "%j", "061"},
        // Short, negative and extreme years.
        {{5, 6, 7}, "%Y %-Y %_Y %C %y %G %a", "0005 5    5 00 05 0005 Tue"},
        {{0, 1, 1}, "%Y %C %y %a", "0000 00 00 Sat"},
        {{-1, 12, 31}, "%F %C %y %j %G %V %a", "-0001-12-31 -01 99 365 -0001 52 Fri"},
        {{-9999, 1, 1}, "%Y %C %y %G %V %U %W %a", "-9999 -100 01 -9999 01 00 01 Mon"},
        {{9999, 12, 31}, "%Y %G %g %V %j %A", "9999 9999 99 52 365 Friday"},
        {{-9999, 1, 1}, "%-Y %_C", "-9999 -100"},
        {{-5, 1, 1}, "%-Y|%_Y|%Y", "-5|   -5|-0005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Several cases share a format, so the date is traced as well to tell them apart.
        SCOPED_TRACE(format_date("%Y-%m-%d", c.date));
        EXPECT_EQ(format_date(c.format, c.date), c.expected);
    }
}

TEST(Strftime, HoursAroundNoonAndMidnight) {
    struct Case {
        int hour;
        const char* expected;
    };
    const Case cases[] = {
        {0, "00 12 12 am AM"},  {11, "11 11 11 am AM"}, {12, "12 12 12 pm PM"},
        {13, "13  1 01 pm PM"}, {23, "23 11 11 pm PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(format_stamp("%H %l %I %P %p", DateTime{sample_date, TimeOfDay{c.hour, 0, 0, 0}}),
                  c.expected);
    }
}

struct ValidationCase {
    const char* name;
    std::string format;
    const char* message;  // nullptr: accepted
};

// An accepted format must come back unchanged. A refused one must give the exact message both from
// message() and through fmt_day_error.
template <typename Validate, std::size_t N>
void expect_validation(Validate validate, const ValidationCase (&cases)[N]) {
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = validate(c.format);
        if (c.message == nullptr) {
            ASSERT_TRUE(result.has_value()) << result.error().message();
            EXPECT_EQ(*result, c.format);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message(), c.message);
            EXPECT_EQ(fmt_day_error(result.error()), c.message);
        }
    }
}

TEST(DateFormat, Validation) {
    // Date formats name files, so besides unknown directives they refuse directives needing a time
    // of day, zone directives, empty output and line breaks. A width such as %10d is reported as
    // the unknown directive %1. A CR is shown escaped inside the quoted format.
    const ValidationCase cases[] = {
        {"default", default_daily_date_format(), nullptr},
        {"nested folders", "%Y/%m/%d", nullptr},
        {"tab passes", "%Y\t%m", nullptr},
        {"hour", "%Y-%H",
         "date format \"%Y-%H\" is invalid: %H needs a time of day, which a date alone does not have"},
        {"default stamp format", default_stamp_format(),
         "date format \"%Y-%m-%dT%H:%M:%S\" is invalid: %H needs a time of day, which a date alone "
         "does not have"},
        {"composite with time", "%c",
         "date format \"%c\" is invalid: %c needs a time of day, which a date alone does not have"},
        {"offset", "%z",
         "date format \"%z\" is invalid: %z is not supported: dates and timestamps carry no time zone"},
        {"zone", "%Z",
         "date format \"%Z\" is invalid: %Z is not supported: dates and timestamps carry no time zone"},
        {"epoch seconds", "%s",
         "date format \"%s\" is invalid: %s is not supported: dates and timestamps carry no time zone"},
        {"unknown", "%Y%Q", "date format \"%Y%Q\" is invalid: unknown directive %Q"},
        {"unknown modifier", "%Ey", "date format \"%Ey\" is invalid: unknown directive %E"},
        {"width", "%10d", "date format \"%10d\" is invalid: unknown directive %1"},
        {"non-ASCII directive", "%\xc3\xa9",
         "date format \"%\xc3\xa9\" is invalid: unknown directive %\xc3\xa9"},
        {"lone percent", "%Y-%", "date format \"%Y-%\" is invalid: the format ends with a lone %"},
        {"dangling flag", "%Y%-", "date format \"%Y%-\" is invalid: the format ends inside the directive %-"},
        {"empty", "", "date format \"\" renders an empty file name"},
        {"newline directive", "%Y%n", "date format \"%Y%n\" renders a line break into a file name"},
        {"literal carriage return", "%Y\r", "date format \"%Y\\r\" renders a line break into a file name"},
    };
    expect_validation(validate_date_format, cases);
    EXPECT_EQ(format_date(default_daily_date_format(), sample_date), "2001-02-03");
    EXPECT_EQ(format_date("%Y/%m/%d", Date{2024, 5, 17}), "2024/05/17");
}

TEST(StampFormat, Validation) {
    const ValidationCase cases[] = {
        {"default", default_stamp_format(), nullptr},
        {"tab", "%H%t%M", nullptr},
        {"literal tab", "%H\t%M", nullptr},
        {"offset", "%FT%T%z",
         "timestamp format \"%FT%T%z\" is invalid: %z is not supported: dates and timestamps carry no time "
         "zone"},
        {"unknown", "%q", "timestamp format \"%q\" is invalid: unknown directive %q"},
        {"lone percent", "%", "timestamp format \"%\" is invalid: the format ends with a lone %"},
        {"empty", "", "timestamp format \"\" renders nothing"},
        {"newline directive", "%T%n", "timestamp format \"%T%n\" renders an unprintable character"},
        {"literal escape", "\x1b[1m%T", "timestamp format \"\\u{1b}[1m%T\" renders an unprintable character"},
        {"line separator", "%T\xe2\x80\xa8",
         "timestamp format \"%T\\u{2028}\" renders an unprintable character"},
        {"C1 control", "%T\xc2\x85", "timestamp format \"%T\\u{85}\" renders an unprintable character"},
    };
    expect_validation(validate_stamp_format, cases);
    EXPECT_EQ(format_stamp(default_stamp_format(), DateTime{sample_date, TimeOfDay{4, 5, 6, 0}}),
              "2001-02-03T04:05:06");
}

TEST(ParseDay, KeywordsAndDates) {
    struct Case {
        const char* text;
        Date today;
        Date expected;
    };
    const Date today{2024, 3, 1};
    // Keywords count from the given today, never the clock, and stop at min_date and max_date
    // instead of leaving the range. Year 0 is a leap year. Fields need not be padded, so 24-05-07
    // is year 24, not 2024.
    const Case cases[] = {
        {"today", today, today},
        {"yesterday", today, {2024, 2, 29}},
        {"tomorrow", today, {2024, 3, 2}},
        {"yesterday", {2023, 3, 1}, {2023, 2, 28}},
        {"tomorrow", {2024, 12, 31}, {2025, 1, 1}},
        {"yesterday", {2025, 1, 1}, {2024, 12, 31}},
        {"yesterday", min_date, min_date},
        {"tomorrow", max_date, max_date},
        {"tomorrow", {-1, 12, 31}, {0, 1, 1}},
        {"2024-02-29", today, {2024, 2, 29}},
        {"2000-02-29", today, {2000, 2, 29}},
        {"-9999-01-01", today, min_date},
        {"9999-12-31", today, max_date},
        {"-0001-12-31", today, {-1, 12, 31}},
        {"0000-02-29", today, {0, 2, 29}},
        {"2024-5-7", today, {2024, 5, 7}},
        {"24-05-07", today, {24, 5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = parse_day(c.text, c.today);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(*result, c.expected);
    }
}

TEST(ParseDay, Refusals) {
    struct Case {
        const char* text;
        const char* detail;
    };
    // Keywords match exactly, with no capitals, blanks or + sign. 1900-02-29 fails because 1900 is
    // not a leap year. Every refusal has kind InvalidDate and puts its detail in parentheses after
    // the same fixed hint.
    const Case cases[] = {
        {"Today", "expected a year"},
        {"today ", "expected a year"},
        {"", "expected a year"},
        {" 2024-01-01", "expected a year"},
        {"+2024-01-01", "expected a year"},
        {"2024-02-30", "the day is out of range for the month"},
        {"2023-02-29", "the day is out of range for the month"},
        {"1900-02-29", "the day is out of range for the month"},
        {"2024-04-31", "the day is out of range for the month"},
        {"2024-01-00", "the day is out of range for the month"},
        {"2024-13-01", "the month is out of range"},
        {"2024-00-10", "the month is out of range"},
        {"10000-01-01", "the year is out of range"},
        {"-10000-01-01", "the year is out of range"},
        {"2024-02-29x", "unexpected text after the day"},
        {"2024-02-290", "unexpected text after the day"},
        {"2024-02-29 ", "unexpected text after the day"},
        {"2024-123-01", "expected \"-\" after the month"},
        {"2024/02/29", "expected \"-\" after the year"},
        {"2024", "expected \"-\" after the year"},
        {"2024-", "expected a month"},
        {"2024-02-", "expected a day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = parse_day(c.text, Date{2024, 3, 1});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, DayError::Kind::InvalidDate);
        EXPECT_EQ(result.error().message(), std::string("invalid date \"") + c.text +
                                                "\": expected today, yesterday, tomorrow, or YYYY-MM-DD (" +
                                                c.detail + ")");
    }
}

TEST(Clock, NowFollowsTheTimeZone) {
    // TZ is saved here and restored before any check, so the zones set below do not outlast the
    // test.
    const char* old_tz = getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    // Two reads may straddle an hour boundary; one retry settles it.
    int difference = -1;
    DateTime utc;
    // In POSIX TZ syntax, UTC0 is UTC and XYZ-14 is fourteen hours ahead of it. The loop stops as
    // soon as the difference comes out as 14.
    for (int attempt = 0; attempt < 2 && difference != 14; ++attempt) {
        setenv("TZ", "UTC0", 1);
        utc = now_local();
        setenv("TZ", "XYZ-14", 1);
        const DateTime ahead = now_local();
        // The result is wrapped into 0..23 because % can be negative. For example, UTC hour 15 and
        // local hour 5 give (5 - 15) % 24 = -10, and adding 24 then taking % 24 gives 14.
        difference = ((ahead.time.hour - utc.time.hour) % 24 + 24) % 24;
    }
    if (old_tz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    EXPECT_EQ(difference, 14);
    // The UTC reading must itself be a real date, with nanoseconds inside one second.
    EXPECT_TRUE(is_valid_date(utc.date.year, utc.date.month, utc.date.day));
    EXPECT_GE(utc.time.nanosecond, 0);
    EXPECT_LT(utc.time.nanosecond, 1000000000);
}

}  // namespace
}  // namespace plonte
