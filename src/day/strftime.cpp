// Hand-written strftime rendering and "%Y-%m-%d" parsing. Unlike the C
// library this refuses a directive whose field the record lacks instead of
// printing a made-up value, and it covers years -9999..9999.
#include "day/strftime.hpp"
#include "base/base.hpp"

#include <array>
#include <cstdint>

#include "day/calendar.hpp"
#include "text/text.hpp"

namespace plonte::strftime {
namespace {

// Indexed by month minus one; %b and %h take the first three letters.
constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
// Indexed by calendar::weekday, whose 0 is Sunday.
constexpr std::array<std::string_view, 7> weekday_names = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};

// Default keeps each directive's own fill; the other three come from the -, _ and 0 flags.
enum class Pad { Default, None, Space, Zero };

// Width counts digits only; a minus sign goes in front of them.
void append_number(std::string& out, std::int64_t value, int width, char default_fill, Pad pad) {
    // Example: year -5 with width 4 gives -0005 with zero fill, but "   -5" with Pad::Space, the
    // spaces going before the sign and the zeros after it.
    const bool negative = value < 0;
    const std::string digits = std::to_string(negative ? -value : value);
    char fill = default_fill;
    if (pad == Pad::Space) {
        fill = ' ';
    } else if (pad == Pad::Zero) {
        fill = '0';
    }
    // Pad::None drops all padding, as does a number already as wide as the field: day 3 renders 3
    // under %-d.
    const std::size_t padding = pad == Pad::None || digits.size() >= static_cast<std::size_t>(width)
                                    ? 0
                                    : static_cast<std::size_t>(width) - digits.size();
    if (fill == ' ') {
        out.append(padding, ' ');
    }
    if (negative) {
        out += '-';
    }
    if (fill == '0') {
        out.append(padding, '0');
    }
    out += digits;
}

// Rounds toward negative infinity where / truncates toward zero: floor_div(-1, 100) is -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Lies in 0..b-1 for positive b: floor_mod(-1, 100) is 99, so year -1 renders %y as 99 and %C as
// -1.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

bool needs_time(char directive) {
    // Includes the composites built from time fields (R, T, X, r, c), so a date-only record is
    // refused before they expand.
    return std::string_view("HkIlPpMSRTXrcf").find(directive) != std::string_view::npos;
}

// Directives defined as a fixed sequence of others.
std::string_view composite(char directive) {
    // No expansion contains a composite directive, so render recurses at most one level deep.
    switch (directive) {
        case 'D': return "%m/%d/%y";
        case 'x': return "%m/%d/%y";
        case 'F': return "%Y-%m-%d";
        case 'v': return "%e-%b-%Y";
        case 'R': return "%H:%M";
        case 'T': return "%H:%M:%S";
        case 'X': return "%H:%M:%S";
        case 'r': return "%I:%M:%S %p";
        case 'c': return "%a %b %e %H:%M:%S %Y";
        default: return {};
    }
}

}  // namespace

std::expected<std::string, std::string> render(std::string_view format, const Record& record) {
    const Date& date = record.date;
    // Checked up front so the name tables below are only indexed with months 1-12 and the calendar
    // functions see a real date.
    if (!is_valid_date(date.year, date.month, date.day)) {
        internal_error("rendering a date outside the calendar");
    }
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // start keeps the position of the % for error messages; i moves on to the flags.
        const std::size_t start = i++;
        Pad pad = Pad::Default;
        // Flags may repeat and the last one wins: %_-d renders like %-d.
        for (; i < format.size(); ++i) {
            const char flag = format[i];
            if (flag == '-') {
                pad = Pad::None;
            } else if (flag == '_') {
                pad = Pad::Space;
            } else if (flag == '0') {
                pad = Pad::Zero;
            } else {
                break;
            }
        }
        // A lone % and a % followed only by flags get different messages, the latter naming the
        // text read.
        if (i >= format.size()) {
            if (i == start + 1) {
                return std::unexpected("the format ends with a lone %");
            }
            // A run of flags from a settings file may be megabytes long.
            return std::unexpected("the format ends inside the directive " +
                                   message_text(format.substr(start)));
        }
        const char d = format[i];
        const std::string name = std::string("%") + d;
        // Refused for every record, before the time check.
        if (d == 'z' || d == 'Z' || d == 's') {
            return std::unexpected(name + " is not supported: dates and timestamps carry no time zone");
        }
        if (needs_time(d) && !record.time) {
            return std::unexpected(name + " needs a time of day, which a date alone does not have");
        }
        if (const std::string_view expansion = composite(d); !expansion.empty()) {
            auto part = render(expansion, record);
            if (!part) {
                // needs_time already refused any composite whose expansion reads the time, and the
                // date was checked, so a failure here can only be a program fault.
                internal_error("composite directive failed after its fields were checked");
            }
            out += *part;
            continue;
        }
        // Without a time every time directive has already returned, so this zero time is read only
        // by hour12 and never rendered.
        const TimeOfDay time = record.time.value_or(TimeOfDay{});
        // Hours 0 and 12 both become 12; 13 becomes 1.
        const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
        switch (d) {
            case 'Y': append_number(out, date.year, 4, '0', pad); break;
            case 'C': append_number(out, floor_div(date.year, 100), 2, '0', pad); break;
            case 'y': append_number(out, floor_mod(date.year, 100), 2, '0', pad); break;
            // The ISO week-based year can differ from %Y near New Year: 2021-01-01 renders %G as
            // 2020.
            case 'G': append_number(out, calendar::iso_week(date).year, 4, '0', pad); break;
            case 'g': append_number(out, floor_mod(calendar::iso_week(date).year, 100), 2, '0', pad); break;
            case 'V': append_number(out, calendar::iso_week(date).week, 2, '0', pad); break;
            case 'm': append_number(out, date.month, 2, '0', pad); break;
            case 'd': append_number(out, date.day, 2, '0', pad); break;
            case 'e': append_number(out, date.day, 2, ' ', pad); break;
            case 'j': append_number(out, calendar::day_of_year(date), 3, '0', pad); break;
            case 'w': append_number(out, calendar::weekday(date), 1, '0', pad); break;
            case 'u': {
                const int w = calendar::weekday(date);
                append_number(out, w == 0 ? 7 : w, 1, '0', pad);
                break;
            }
            // Weeks start on Sunday and days before the first Sunday are week 0: 2001-01-01, a
            // Monday, gives 00, and 2001-01-07, a Sunday, gives 01.
            case 'U': {
                const int yday = calendar::day_of_year(date) - 1;
                append_number(out, (yday + 7 - calendar::weekday(date)) / 7, 2, '0', pad);
                break;
            }
            // The same with weeks starting on Monday: 2001-01-01 gives 01.
            case 'W': {
                const int yday = calendar::day_of_year(date) - 1;
                const int monday_based = (calendar::weekday(date) + 6) % 7;
                append_number(out, (yday + 7 - monday_based) / 7, 2, '0', pad);
                break;
            }
            case 'b':
            case 'h': out += month_names[static_cast<std::size_t>(date.month - 1)].substr(0, 3); break;
            case 'B': out += month_names[static_cast<std::size_t>(date.month - 1)]; break;
            case 'a':
                out += weekday_names[static_cast<std::size_t>(calendar::weekday(date))].substr(0, 3);
                break;
            case 'A': out += weekday_names[static_cast<std::size_t>(calendar::weekday(date))]; break;
            case 'H': append_number(out, time.hour, 2, '0', pad); break;
            case 'k': append_number(out, time.hour, 2, ' ', pad); break;
            case 'I': append_number(out, hour12, 2, '0', pad); break;
            case 'l': append_number(out, hour12, 2, ' ', pad); break;
            case 'M': append_number(out, time.minute, 2, '0', pad); break;
            case 'S': append_number(out, time.second, 2, '0', pad); break;
            // Nine digits, so 5 nanoseconds render as 000000005.
            case 'f': append_number(out, time.nanosecond, 9, '0', pad); break;
            // Decided by the hour alone: 0-11 is AM, 12-23 PM.
            case 'p': out += time.hour < 12 ? "AM" : "PM"; break;
            case 'P': out += time.hour < 12 ? "am" : "pm"; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '%': out += '%'; break;
            default: {
                // Show the whole character, not just its first byte.
                const DecodedChar c = decode_utf8_at(format, i);
                return std::unexpected("unknown directive %" + message_text(format.substr(i, c.length)));
            }
        }
    }
    return out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads at most `max_digits` digits at `pos`; nothing when there is none.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits) {
    std::size_t count = 0;
    int value = 0;
    // The digit cap also bounds value, at most 9999 for a year.
    while (pos < text.size() && count < max_digits && is_digit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return value;
}

// Moves past the "-" at `pos`; false when there is none.
bool skip_dash(std::string_view text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '-') {
        return false;
    }
    ++pos;
    return true;
}

}  // namespace

std::expected<Date, std::string> parse_ymd(std::string_view text) {
    std::size_t pos = 0;
    // A leading minus makes the year negative; the year itself takes one to four digits.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++pos;
    }
    const auto year = read_number(text, pos, 4);
    if (!year) {
        return std::unexpected("expected a year");
    }
    // A fifth digit is a year beyond four digits, reported as out of range instead of as a missing
    // dash.
    if (pos < text.size() && is_digit(text[pos])) {
        return std::unexpected("the year is out of range");
    }
    if (!skip_dash(text, pos)) {
        return std::unexpected("expected \"-\" after the year");
    }
    // Month and day each take one or two digits; a third digit stops the read and fails the next
    // check, so 2001-012-03 reports a missing dash after the month.
    const auto month = read_number(text, pos, 2);
    if (!month) {
        return std::unexpected("expected a month");
    }
    if (!skip_dash(text, pos)) {
        return std::unexpected("expected \"-\" after the month");
    }
    const auto day = read_number(text, pos, 2);
    if (!day) {
        return std::unexpected("expected a day");
    }
    if (pos < text.size()) {
        return std::unexpected("unexpected text after the day");
    }
    // -0000 yields year 0, which the calendar accepts.
    const int y = negative ? -*year : *year;
    // The month is checked first to get its own message; is_valid_date then fails only on the day,
    // since four digits keep the year within range.
    if (*month < 1 || *month > 12) {
        return std::unexpected("the month is out of range");
    }
    if (!is_valid_date(y, *month, *day)) {
        return std::unexpected("the day is out of range for the month");
    }
    return Date{y, *month, *day};
}

}  // namespace plonte::strftime
