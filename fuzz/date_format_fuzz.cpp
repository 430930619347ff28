// Date and stamp formats: a format that passes validation renders every date
// (and every date and time) in range without fault, never empty, and for a
// stamp never with an unprintable character; a --date value parses to a date
// in range or is refused.
#include "day/calendar.hpp"
#include "day/day.hpp"
#include "fuzz_input.hpp"
#include "text/text.hpp"

namespace {

using namespace plonte;

// Each call takes one control byte for the case, and the last case takes four more. The year comes
// from two bytes read as a number from 0 to 65535, brought into -9999 to 9999: with the controls
// run out it is 0 % 19999 - 9999 = -9999.
Date pick_date(fuzz::Controls& controls) {
    switch (controls.below(6)) {
        case 0: return min_date;
        case 1: return max_date;
        case 2: return Date{0, 1, 1};
        case 3: return Date{-1, 12, 31};
        case 4: return Date{2024, 2, 29};
        default: {
            int year = static_cast<int>(controls.next() << 8 | controls.next()) % 19999 - 9999;
            int month = static_cast<int>(controls.below(12)) + 1;
            // Day 1 to 31 then steps down until the date is valid, so February 31 ends at 29 or
            // 28.
            int day = static_cast<int>(controls.below(31)) + 1;
            while (!is_valid_date(year, month, day)) --day;
            return Date{year, month, day};
        }
    }
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Steps through the text by each decoded character's length and stops at the first unprintable
// code point.
bool holds_unprintable(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar c = decode_utf8_at(text, i);
        if (is_unprintable(c.code_point)) return true;
        i += c.length;
    }
    return false;
}

}  // namespace

// Field 0 is the format, field 1 the control bytes and field 2 the --date value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    std::string_view format = input.field(0);
    fuzz::Controls controls(input.field(1));

    if (auto daily = validate_date_format(format)) {
        fuzz::check(*daily == format, "validated date format changed");
        for (int round = 0; round < 4; ++round) {
            std::string name = format_date(format, pick_date(controls));
            fuzz::check(!name.empty(), "validated date format rendered nothing");
            fuzz::check(!holds_line_break(name), "validated date format rendered a line break", name);
        }
    } else {
        fuzz::check(!daily.error().message().empty(), "empty day error message");
    }

    if (auto stamp = validate_stamp_format(format)) {
        fuzz::check(*stamp == format, "validated stamp format changed");
        for (int round = 0; round < 4; ++round) {
            // Seconds reach 60 to take in a leap second. The fraction is a byte times 3,906,250,
            // so byte 255 gives 996,093,750, just under 10^9.
            DateTime when{
                pick_date(controls),
                TimeOfDay{static_cast<int>(controls.below(24)), static_cast<int>(controls.below(60)),
                          static_cast<int>(controls.below(61)),
                          static_cast<std::int32_t>(controls.next() * 3906250)}};
            std::string text = format_stamp(format, when);
            fuzz::check(!text.empty(), "validated stamp format rendered nothing");
            fuzz::check(!holds_unprintable(text), "validated stamp format rendered an unprintable", text);
        }
    }

    // Without a third field the format text itself is parsed as a --date value, so one input
    // serves both checks.
    Date today = pick_date(controls);
    if (auto day = parse_day(input.field(2, format), today))
        fuzz::check(is_valid_date(day->year, day->month, day->day), "parsed date out of range");
    return 0;
}
