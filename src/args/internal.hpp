// Shared by the files of the argument parser, not part of its interface:
// labels, streams and statuses of a stop, colour, and the similar-name tips.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "args/args.hpp"

namespace plonte::args {

// How an argument is named in usage lines and errors: "<TEXT>", "[TARGET]",
// "--name <NAME>".
std::string arg_label(const Arg& arg);

// Standard output for help and version, standard error otherwise.
int stop_stream(const Stop& stop);
int exit_status(const Stop& stop);

// Whether output to this file descriptor may be coloured, from the terminal
// and the colour variables of the environment.
bool use_color(int fd);

// Similarity of two names in [0, 1], for "a similar ... exists" tips.
double jaro_winkler(std::string_view a, std::string_view b);
// The most similar candidate, if any is similar enough.
std::optional<std::string_view> most_similar(std::string_view given,
                                             std::span<const std::string_view> candidates);

}  // namespace plonte::args
