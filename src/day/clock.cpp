// The current local date and time, read from the real-time clock and
// converted in the system time zone (TZ and TZDIR apply).
#include <ctime>

#include "base/base.hpp"
#include "day/day.hpp"
#include "text/text.hpp"

namespace plonte {

DateTime now_local() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        internal_error("the real-time clock cannot be read");
    }
    tzset();
    std::tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        internal_error("the current time cannot be expressed in the system time zone");
    }
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    if (year < min_date.year || year > max_date.year) {
        internal_error("the current time lies outside the supported years");
    }
    return DateTime{
        Date{static_cast<int>(year), local.tm_mon + 1, local.tm_mday},
        TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<std::int32_t>(now.tv_nsec)},
    };
}

Date today_local() { return now_local().date; }

}  // namespace plonte
