// Daily templates: any template renders or reports a pattern fault, for any
// date and time; a template without "{{" comes back as it was.
#include "fuzz_input.hpp"
#include "template/template.hpp"

// Field 2 is the title; when it is absent the given default text is used, so the default case
// renders the leap day under its own date as title.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plonte;
    fuzz::Input input(data, size);
    std::string_view text = input.field(0);
    fuzz::Controls controls(input.field(1));
    std::string_view title = input.field(2, "2024-02-29");

    Date date{2024, 2, 29};
    // Four choices: 0 keeps the leap day, 1 and 2 the two ends of the date range, 3 a date built
    // from the control bytes.
    switch (controls.below(4)) {
        case 1: date = min_date; break;
        case 2: date = max_date; break;
        case 3: {
            // Two control bytes combine into one number; the remainder by 19999 lies in 0..19998,
            // so the year falls in -9999..9999, e.g. 256 gives 256 - 9999 = -9743.
            int year = static_cast<int>(controls.next() << 8 | controls.next()) % 19999 - 9999;
            int month = static_cast<int>(controls.below(12)) + 1;
            // Days stop at 28 so the date is valid in every month and every year.
            int day = static_cast<int>(controls.below(28)) + 1;
            date = Date{year, month, day};
            break;
        }
        default: break;
    }
    TimeOfDay time{static_cast<int>(controls.below(24)), static_cast<int>(controls.below(60)),
                   static_cast<int>(controls.below(61)),
                   static_cast<std::int32_t>(controls.next() * 3906250)};

    auto rendered = render_template(text, date, time, title);
    if (!rendered) {
        fuzz::check(!rendered.error().message().empty(), "empty template error message");
        return 0;
    }
    // Text with no "{{" can hold no placeholder, so rendering must return it byte for byte.
    if (text.find("{{") == std::string_view::npos)
        fuzz::check(*rendered == text, "template without placeholders changed", *rendered);
    return 0;
}
