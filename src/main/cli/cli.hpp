// The command line of plonte: its definition for the argument parser and the
// decoded command record that the entry dispatches on.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "args/args.hpp"
#include "config/config_key.hpp"

namespace plonte {

// Paths are raw bytes as the command line holds them; texts are UTF-8.
// An option that was not given is absent; a repeatable one given never is empty.

// At most one of the three; none means today's daily note.
struct TargetArgs {
    std::optional<std::string> target;  // path
    std::optional<std::string> name;
    std::optional<std::string> date;
};

// At most one of the two; none means today's daily note.
struct NewTargetArgs {
    std::optional<std::string> target;  // path
    std::optional<std::string> date;
};

struct NotebookArg {
    std::optional<std::string> notebook;  // path
};

struct ConfigNotebookArg {
    std::optional<std::string> notebook;  // path
};

struct ConfigCommand {
    struct Path {
        ConfigNotebookArg notebook_arg;
    };
    struct Open {
        ConfigNotebookArg notebook_arg;
    };
    struct Get {
        ConfigKey key;
        ConfigNotebookArg notebook_arg;
    };
    struct Set {
        ConfigKey key;
        std::string value;
        ConfigNotebookArg notebook_arg;
    };
    struct Unset {
        ConfigKey key;
        ConfigNotebookArg notebook_arg;
    };
    std::variant<Path, Open, Get, Set, Unset> value;
};

struct FrontmatterCommand {
    struct Get {
        std::string key;
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Set {
        std::string key;
        std::string value;
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Unset {
        std::string key;
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Add {
        std::string key;
        std::string item;
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Remove {
        std::string key;
        std::string item;
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    std::variant<Get, Set, Unset, Add, Remove> value;
};

// Where a structure edit works: the heading and bullet path, the note and
// its notebook; shared by append, remove, check and uncheck.
struct PlaceArgs {
    std::vector<std::string> under;
    std::vector<std::string> under_bullet;
    TargetArgs target_args;
    NotebookArg notebook_arg;
};

// The arguments shared by remove, check and uncheck.
struct MatchArgs : PlaceArgs {
    std::string matched;
};

struct Command {
    struct Config {
        ConfigCommand command;
    };
    struct Path {
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Read {
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct List {
        NotebookArg notebook_arg;
    };
    struct Search {
        std::string query;
        NotebookArg notebook_arg;
    };
    struct Open {
        TargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct New {
        NewTargetArgs target_args;
        NotebookArg notebook_arg;
    };
    struct Append : PlaceArgs {
        std::string text;
    };
    struct Remove : MatchArgs {};
    struct Check : MatchArgs {};
    struct Uncheck : MatchArgs {};
    struct Frontmatter {
        FrontmatterCommand command;
    };
    // The order is the help order.
    std::variant<Config, Path, Read, List, Search, Open, New, Append, Remove, Check, Uncheck, Frontmatter>
        value;
};

struct Cli {
    Command command;
};

// A parse result that the definition should have ruled out.
struct DecodeError {
    enum class Kind { MissingSubcommand, InvalidSubcommand, MissingArgument };
    Kind kind;
    std::string name;  // the unknown subcommand or the missing argument's id
    std::string message() const;
};

// The complete definition of the command line. Reads nothing, cannot fail.
args::Command build_cli();

// Moves the values of a successful parse into the command record.
std::expected<Cli, DecodeError> decode_cli(args::Matches matches);

}  // namespace plonte
