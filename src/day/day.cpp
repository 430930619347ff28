// The --date value, validation and rendering of the daily date format and
// the stamp format, their defaults, and the messages of DayError.
#include "day/day.hpp"
#include "base/base.hpp"
#include "day/internal.hpp"

#include "day/calendar.hpp"
#include "day/strftime.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Formats are checked by rendering these; a format that renders them renders
// every other date (or date and time) of the same kind as well.
constexpr Date date_sample{2001, 2, 3};
// The time carries zero nanoseconds, so a format with %f renders nine zeros during the check.
constexpr DateTime stamp_sample{Date{2001, 2, 3}, TimeOfDay{4, 5, 6, 0}};

// A format comes from a settings file, a date from the command line.
std::string quoted(std::string_view text) { return message_text(text, "\""); }

// Walks the text one decoded character at a time, advancing by each character's byte length, and
// stops at the first code point is_unprintable flags.
bool has_unprintable(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const DecodedChar c = decode_utf8_at(text, pos);
        if (is_unprintable(c.code_point)) {
            return true;
        }
        pos += c.length;
    }
    return false;
}

// What a format must pass: it renders the sample record, the rendering is not
// empty, and it `fits` the format's use; each failure has its own kind.
struct FormatRules {
    // The record the format must render: a date alone for file names, date and time for stamps, so
    // a directive needing a time fails only the date format.
    strftime::Record sample;
    DayError::Kind invalid;
    DayError::Kind empty;
    DayError::Kind unfit;
    // Receives the rendered sample; being a plain function pointer, it takes only capture-less
    // lambdas.
    bool (*fits)(std::string_view rendered);
};

// The checks run in order, so each failing format reports one kind; only the first kind carries
// the renderer's message as detail. On success the caller gets its own copy of the format text.
std::expected<std::string, DayError> validate_format(std::string_view format, const FormatRules& rules) {
    auto rendered = strftime::render(format, rules.sample);
    const std::string owned(format);
    if (!rendered) {
        return std::unexpected(DayError{rules.invalid, owned, std::move(rendered.error())});
    }
    if (rendered->empty()) {
        return std::unexpected(DayError{rules.empty, owned, {}});
    }
    if (!rules.fits(*rendered)) {
        return std::unexpected(DayError{rules.unfit, owned, {}});
    }
    return owned;
}

}  // namespace

// Each kind builds its own sentence around the quoted text; detail is appended only for the kinds
// that fill it.
std::string fmt_day_error(const DayError& error) {
    using Kind = DayError::Kind;
    switch (error.kind) {
        case Kind::InvalidDate:
            return "invalid date " + quoted(error.text) +
                   ": expected today, yesterday, tomorrow, or YYYY-MM-DD (" + error.detail + ")";
        case Kind::InvalidDateFormat:
            return "date format " + quoted(error.text) + " is invalid: " + error.detail;
        case Kind::EmptyFileName: return "date format " + quoted(error.text) + " renders an empty file name";
        case Kind::LineBreakInFileName:
            return "date format " + quoted(error.text) + " renders a line break into a file name";
        case Kind::InvalidStampFormat:
            return "timestamp format " + quoted(error.text) + " is invalid: " + error.detail;
        case Kind::EmptyStamp: return "timestamp format " + quoted(error.text) + " renders nothing";
        case Kind::UnprintableStamp:
            return "timestamp format " + quoted(error.text) + " renders an unprintable character";
    }
    // Reached only when the kind holds a value outside the enumeration, since every case returns.
    internal_error("unknown DayError kind");
}

std::string DayError::message() const { return fmt_day_error(*this); }

// The three words match exactly and case-sensitively; any other text goes to the YYYY-MM-DD
// parser.
std::expected<Date, DayError> parse_day(std::string_view text, Date today) {
    if (text == "today") {
        return today;
    }
    if (text == "yesterday") {
        // At min_date there is no previous day, so yesterday stays min_date instead of failing;
        // tomorrow is clamped the same way at max_date.
        return calendar::previous_day(today).value_or(min_date);
    }
    if (text == "tomorrow") {
        return calendar::next_day(today).value_or(max_date);
    }
    auto date = strftime::parse_ymd(text);
    if (!date) {
        return std::unexpected(
            DayError{DayError::Kind::InvalidDate, std::string(text), std::move(date.error())});
    }
    return *date;
}

std::expected<std::string, DayError> validate_date_format(std::string_view format) {
    // A file name is refused when the rendering holds a carriage return or line feed, as %n would
    // put there.
    return validate_format(format, {strftime::Record{date_sample, std::nullopt},
                                    DayError::Kind::InvalidDateFormat, DayError::Kind::EmptyFileName,
                                    DayError::Kind::LineBreakInFileName, [](std::string_view rendered) {
                                        return rendered.find_first_of("\r\n") == std::string_view::npos;
                                    }});
}

// Stamps are checked with a time of day, so time directives pass here; what counts as unprintable
// is left to is_unprintable.
std::expected<std::string, DayError> validate_stamp_format(std::string_view format) {
    return validate_format(
        format, {strftime::Record{stamp_sample.date, stamp_sample.time}, DayError::Kind::InvalidStampFormat,
                 DayError::Kind::EmptyStamp, DayError::Kind::UnprintableStamp,
                 [](std::string_view rendered) { return !has_unprintable(rendered); }});
}

// The record has the same shape as in validate_date_format, so an accepted format is expected to
// render; a failure ends the program as an internal error instead of returning.
std::string format_date(std::string_view format, Date date) {
    auto rendered = strftime::render(format, strftime::Record{date, std::nullopt});
    if (!rendered) {
        internal_error("a date format that was never validated: " + rendered.error());
    }
    return std::move(*rendered);
}

// Mirrors format_date with a date and time record, matching validate_stamp_format.
std::string format_stamp(std::string_view format, const DateTime& date_time) {
    auto rendered = strftime::render(format, strftime::Record{date_time.date, date_time.time});
    if (!rendered) {
        internal_error("a timestamp format that was never validated: " + rendered.error());
    }
    return std::move(*rendered);
}

// Renders the date sample as 2001-02-03.
std::string default_daily_date_format() { return "%Y-%m-%d"; }

// Renders the stamp sample as 2001-02-03T04:05:06; with no %f, nanoseconds are not shown.
std::string default_stamp_format() { return "%Y-%m-%dT%H:%M:%S"; }

}  // namespace plonte
