// A small declarative command-line parser. A program describes its command
// line as a tree of `Command` values (data, not code); `parse` reads the
// process arguments against it and gives either the values it found or a
// `Stop` (help, version or a usage error) that `finish` prints with its exit
// status. It knows nothing of the program it serves.
//
// Rules it follows:
// - Long options only (`--opt V` or `--opt=V`), plus `-h`/`--help` on every
//   command and `-V`/`--version` on a command that declares a version.
// - `-h` shows the about line, `--help` and the `help` subcommand the long
//   about; possible values show their help lines only in the long help.
// - A separate token starting with a hyphen is an option, never a value,
//   unless the argument allows hyphen values: an option that does takes the
//   next token whatever it is; a positional that does takes a hyphen token
//   unless it is spelled like one of the command's options. After `--`
//   every token is positional.
// - Text values must be valid UTF-8; path values are kept byte for byte.
// - Help and version go to standard output with status 0; usage errors and
//   the help of a bare command that requires a subcommand go to standard
//   error with status 2.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plonte::args {

enum class ValueType { Text, Path };

struct PossibleValue {
    std::string_view name = {};
    std::string_view help = {};
};

struct Arg {
    std::string_view id = {};
    std::string_view long_name = {};  // without the dashes; empty for a positional
    std::string_view value_name = {};
    std::string_view help = {};
    ValueType type = ValueType::Text;
    bool required = false;
    bool repeatable = false;
    bool allow_hyphen = false;
    std::vector<PossibleValue> possible_values = {};  // empty: any value

    bool positional() const { return long_name.empty(); }
};

// At most one member of a group may be given.
struct Group {
    std::string_view id = {};
    std::vector<std::string_view> members = {};  // argument ids
};

struct Command {
    std::string_view name = {};
    std::string_view about = {};       // one line, shown by -h and in command listings
    std::string_view long_about = {};  // shown by --help; empty: the about line serves
    std::string_view version = {};     // non-empty: the command takes -V/--version
    bool subcommand_required = false;
    bool help_when_bare = false;  // no arguments at all: help on stderr, status 2
    std::vector<Arg> args = {};
    std::vector<Group> groups = {};
    std::vector<Command> subcommands = {};
};

// The values given for one argument, in command-line order.
struct ArgValues {
    std::string_view id = {};
    ValueType type = ValueType::Text;
    std::vector<std::string> values = {};
};

struct Matches {
    std::vector<ArgValues> args = {};  // only arguments that were given
    std::string subcommand_name;       // empty: none chosen
    std::unique_ptr<Matches> subcommand;

    // Move the values of an argument out. Asking for another type than the
    // argument holds is a fault of the program, not of its input.
    std::optional<std::string> take_one(std::string_view id, ValueType type);
    std::vector<std::string> take_all(std::string_view id, ValueType type);
};

// Why a parse ended without values. It refers to the definition it came
// from, which must outlive it.
struct Stop {
    enum class Kind { ShortHelp, LongHelp, Version, BareHelp, UsageError };
    Kind kind = Kind::UsageError;
    std::vector<const Command*> path = {};  // the root first, the command concerned last
    bool help_of_help = false;              // `help help`: the page of the help subcommand
    std::string message = {};               // UsageError: the text after "error: "
    std::vector<std::string> context = {};  // UsageError: lines printed under the message
    std::vector<std::string> tips = {};     // UsageError: "tip: ..." lines
};

// argv[0] is the program's own name and is not parsed.
std::expected<Matches, Stop> parse(const Command& root, std::span<const std::string_view> argv);

// A usage error of the caller's own, rendered like the parser's.
Stop usage_error(const Command& root, std::string message);

// The text of a stop; `color` adds terminal styles.
std::string render(const Stop& stop, bool color);

// Prints the stop on its stream (coloured where allowed; write failures
// ignored) and returns its exit status.
int finish(const Stop& stop);

}  // namespace plonte::args
