// Shared by the files of the day module, not part of its interface.
#pragma once

#include <string>

#include "day/day.hpp"

namespace plonte {

// A date of the proleptic Gregorian calendar within min_date..max_date.
bool is_valid_date(int year, int month, int day);

// The text behind DayError::message().
std::string fmt_day_error(const DayError& error);

}  // namespace plonte
