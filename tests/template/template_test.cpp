/*
 * Checks the date-pattern renderer, the expansion of placeholders in a template, the wording of
 * template errors and the weekday and month names of format_date_directive, all against one fixed
 * date and time. Most tests are tables of cases run in a loop, with SCOPED_TRACE naming the case
 * that failed. The `pattern` helper passes output that already holds "<", so each expected string
 * also starts with "<". That shows that render_date_pattern appends to its output instead of
 * replacing it.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/internal.hpp"

namespace plonte {
namespace {

const Date may17{2024, 5, 17};  // a Friday
// 21:05:09, so the 12-hour tokens give 9 and PM, and the padded minute and second tokens show a
// leading zero.
const TimeOfDay evening{21, 5, 9, 0};

// Date and time default to may17 and evening. A failed render is reported but still returns the
// "<" with whatever had been appended.
std::string pattern(std::string_view text, Date date = may17, TimeOfDay time = evening) {
    std::string out = "<";
    auto result = render_date_pattern(text, date, time, out);
    EXPECT_TRUE(result.has_value()) << result.error().message();
    return out;
}

TEST(DatePattern, EveryToken) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // A run of one letter is one token, so "HHmm" is HH then mm and "YYYYMMDD" gives 20240517. A
    // doubled token pads to two digits. Text in brackets is copied literally without the brackets,
    // so "[]" gives nothing, "[a[b]" keeps its inner '[' and a lone "]" is copied as it stands.
    // Bytes that are not token letters also pass through unchanged.
    const Case cases[] = {
        {"YYYY", "2024"},
        {"YY", "24"},
        {"M", "5"},
        {"MM", "05"},
        {"MMM", "May"},
        {"MMMM", "May"},
        {"D", "17"},
        {"DD", "17"},
        {"ddd", "Fri"},
        {"dddd", "Friday"},
        {"H", "21"},
        {"HH", "21"},
        {"h", "9"},
        {"hh", "09"},
        {"m", "5"},
        {"mm", "05"},
        {"s", "9"},
        {"ss", "09"},
        {"A", "PM"},
        {"a", "pm"},
        {"[at] HH[h]", "at 21h"},
        {"[]", ""},
        {"[YYYY]", "YYYY"},
        {"[a[b]", "a[b"},
        {"]", "]"},
        {"", ""},
        {"HHmm", "2105"},
        {"YYYYMMDD", "20240517"},
        {"dddd, D MMMM YYYY", "Friday, 17 May 2024"},
        {"h:mm A", "9:05 PM"},
        {"\xc3\xa9 2-1 \xc3\xbc", "\xc3\xa9 2-1 \xc3\xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(pattern(c.pattern), std::string("<") + c.expected);
    }
}

TEST(DatePattern, OtherDatesAndHours) {
    struct Case {
        const char* pattern;
        Date date;
        TimeOfDay time;
        const char* expected;
    };
    // Worked hours: 0:30 shows as "12:30 AM" and 12:00 as "12:00 PM". Worked years: YYYY pads to
    // four digits with a sign, so 5 gives "0005" and -1 gives "-0001". YY is the year modulo 100
    // kept in 0..99, so -1 gives 99 and -9999 gives 01.
    const Case cases[] = {
        {"h:mm A a", may17, {0, 30, 0, 0}, "12:30 AM am"},
        {"h:mm A", may17, {12, 0, 0, 0}, "12:00 PM"},
        {"hh A", may17, {11, 59, 0, 0}, "11 AM"},
        {"H HH", may17, {0, 0, 0, 0}, "0 00"},
        {"s ss", may17, {0, 0, 0, 0}, "0 00"},
        {"MMM MMMM ddd dddd", {2023, 1, 1}, {}, "Jan January Sun Sunday"},
        {"MMM MMMM D DD M", {2023, 9, 4}, {}, "Sep September 4 04 9"},
        {"YYYY YY", {5, 1, 1}, {}, "0005 05"},
        {"YYYY YY", {-1, 1, 1}, {}, "-0001 99"},
        {"YYYY YY", {-9999, 1, 1}, {}, "-9999 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(pattern(c.pattern, c.date, c.time), std::string("<") + c.expected);
    }
}

TEST(DatePattern, Errors) {
    struct Case {
        std::string pattern;
        std::string message;
    };
    // An error message quotes at most 64 bytes of an oversized format or token, followed by "..."
    // and the full size: 4 << 20 is 4194304 bytes. The cases also show that quotes and newlines in
    // a format appear escaped as \" and \n.
    const std::string q64(64, 'Q');
    const Case cases[] = {
        {"dd", "the template format \"dd\" holds an unsupported token \"dd\""},
        {"YYYYY", "the template format \"YYYYY\" holds an unsupported token \"YYYYY\""},
        {"D MMMMM", "the template format \"D MMMMM\" holds an unsupported token \"MMMMM\""},
        {"d", "the template format \"d\" holds an unsupported token \"d\""},
        {"DDD", "the template format \"DDD\" holds an unsupported token \"DDD\""},
        {"Y", "the template format \"Y\" holds an unsupported token \"Y\""},
        {"YYY", "the template format \"YYY\" holds an unsupported token \"YYY\""},
        {"AA", "the template format \"AA\" holds an unsupported token \"AA\""},
        {"S", "the template format \"S\" holds an unsupported token \"S\""},
        {"HH x", "the template format \"HH x\" holds an unsupported token \"x\""},
        {"[ok] [HH", "the template format \"[ok] [HH\" has an unclosed '['"},
        {"1 \"[hi\n", "the template format \"1 \\\"[hi\\n\" has an unclosed '['"},
        {"q\"x", "the template format \"q\\\"x\" holds an unsupported token \"q\""},
        // A token of megabytes is cut like its format.
        {std::string(4 << 20, 'Q'), "the template format \"" + q64 +
                                        "...\" (4194304 bytes) holds an unsupported token \"" + q64 +
                                        "...\" (4194304 bytes)"},
    };
    // The trace is cut to 80 bytes so that the 4 MiB case stays readable. Both message() and
    // fmt_template_error must give the same text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.substr(0, 80));
        std::string out;
        auto result = render_date_pattern(c.pattern, may17, evening, out);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(fmt_template_error(result.error()), c.message);
    }
}

TEST(RenderTemplate, Placeholders) {
    struct Case {
        const char* name;
        std::string text;
        const char* title;
        std::string expected;
    };
    // By default {{date}} renders as YYYY-MM-DD and {{time}} as HH:mm. After "date:" or "time:"
    // any pattern may follow, so either prefix can show any field. A name that differs in case or
    // spacing is kept verbatim. A placeholder runs from its "{{" to the first "}}": "{{x {{date}}"
    // is one unknown name and stays whole, while "{{date}}}" leaves one brace. A substituted title
    // is not scanned again.
    const Case cases[] = {
        {"date, time and title", "# {{title}}\n{{date}} {{time}}\n", "2024-05-17",
         "# 2024-05-17\n2024-05-17 21:05\n"},
        {"nested title", "{{title}}", "17", "17"},
        {"title unchanged", "{{title}}", "{{date}} \xc3\xa9", "{{date}} \xc3\xa9"},
        {"date pattern", "{{date:dddd, D MMMM YYYY}}", "t", "Friday, 17 May 2024"},
        {"date prefix shows the hour", "{{date:HH}}", "t", "21"},
        {"time prefix shows the year", "{{time:YYYY}}", "t", "2024"},
        {"empty pattern", "a{{date:}}b", "t", "ab"},
        {"pattern with a colon", "{{time:HH:mm:ss}}", "t", "21:05:09"},
        {"unknown kept", "{{Date}} {{ date }} {{datetime}} {{title:YYYY}} {{x}}", "t",
         "{{Date}} {{ date }} {{datetime}} {{title:YYYY}} {{x}}"},
        {"colon elsewhere kept", "{{dat:e}} {{dates:YYYY}}", "t", "{{dat:e}} {{dates:YYYY}}"},
        {"empty placeholder kept", "{{}}", "t", "{{}}"},
        {"unclosed kept", "{{date}} and {{date", "t", "2024-05-17 and {{date"},
        {"open brace inside unknown", "{{x {{date}}", "t", "{{x {{date}}"},
        {"output not rescanned", "{{title}}", "{{date}}", "{{date}}"},
        {"first closing wins", "{{date}}}", "t", "2024-05-17}"},
        {"no placeholders", "plain\n", "t", "plain\n"},
        {"empty template", "", "t", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = render_template(c.text, may17, evening, c.title);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(*result, c.expected);
    }
}

// A bad pattern in any placeholder fails the whole render, even after earlier placeholders
// succeeded, and no text is returned. An unclosed '[' inside a placeholder's pattern is reported
// with Kind::UnclosedBracket.
TEST(RenderTemplate, PatternErrorEndsTheRendering) {
    auto result = render_template("{{date}}\n{{time:h:mm x}}\n", may17, evening, "t");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "the template format \"h:mm x\" holds an unsupported token \"x\"");
    result = render_template("{{date:[week}}", may17, evening, "t");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TemplateError::Kind::UnclosedBracket);
}

// Each letter picks one name: 'a' and 'A' give the short and full weekday, 'b' and 'B' the short
// and full month.
TEST(FormatDateDirective, Names) {
    EXPECT_EQ(format_date_directive('a', may17), "Fri");
    EXPECT_EQ(format_date_directive('A', may17), "Friday");
    EXPECT_EQ(format_date_directive('b', may17), "May");
    EXPECT_EQ(format_date_directive('B', Date{2024, 2, 1}), "February");
}

}  // namespace
}  // namespace plonte
