// Shared by the files of the day module, not part of its interface.
#pragma once

#include <string>

namespace plonte {

struct DayError;

// The text behind DayError::message().
std::string fmt_day_error(const DayError& error);

}  // namespace plonte
