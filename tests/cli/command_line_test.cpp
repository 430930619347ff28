// The command line end to end: help, version, usage errors and the
// hyphen-value rule as the built binary answers them.
#include <map>

#include "main/cli/version.hpp"
#include "support/harness.hpp"

namespace plonte::cli_test {
namespace {

// Adds nothing to CliTest, so these tests use its run, run_each, env, notebook and file helpers as
// they are.
class CommandLine : public CliTest {};

// The opening of the root's long help, shared by --help and the help subcommand. It ends in a
// blank line, so a starts_with check also confirms that the paragraph is closed. The short form
// from -h has no trailing period and goes straight to the usage line.
constexpr const char* root_long_about =
    "CLI for a local markdown notebook.\n\n"
    "Commands that take a target work on one note; with no target, that note is today's daily note. "
    "A write that creates a daily note seeds it from the daily template when one is configured.\n\n";

TEST_F(CommandLine, HelpAndVersion) {
    // One help or version request. Every case must exit 0, print to standard output only, and
    // begin with starts_with.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string starts_with;
        // Left empty, find("") returns 0, so a case without `contains` always passes that check.
        std::string contains = {};
    };
    // Built from program_version, so the version cases follow the version constant instead of
    // repeating it.
    const std::string version_line = "plonte " + std::string(program_version) + "\n";
    // Help requested anywhere wins over running the command. "read a.md --help" prints read's help
    // and reads nothing, and "help frontmatter get" reaches a nested command.
    const Case cases[] = {
        {"version", {"--version"}, version_line},
        {"short version", {"-V"}, version_line},
        {"long root help", {"--help"}, root_long_about, "Usage: plonte <COMMAND>\n"},
        {"help subcommand", {"help"}, root_long_about},
        {"short root help", {"-h"}, "CLI for a local markdown notebook\n\nUsage: plonte <COMMAND>\n"},
        {"append help",
         {"append", "--help"},
         "Append text to a note.\n\nThe text is appended verbatim",
         "      --under <HEADING>\n"},
        {"help append", {"help", "append"}, "Append text to a note.\n\nThe text is appended verbatim"},
        {"append short help",
         {"append", "-h"},
         "Append text to a note\n\nUsage: plonte append [OPTIONS] <TEXT> [TARGET]"},
        {"config without long about", {"config", "--help"}, "Work with plonte's configuration\n\nUsage:"},
        {"config set without long about", {"config", "set", "--help"}, "Change a setting\n\nUsage:"},
        {"help of a nested command",
         {"help", "frontmatter", "get"},
         "Print a property's value.\n\nA text value"},
        {"short help lists key names only",
         {"config", "get", "-h"},
         "Print a setting's value\n",
         "[possible values: default-notebook, editor, daily-folder, daily-date-format, daily-template, "
         "stamp, "
         "stamp-created-key, stamp-updated-key, stamp-format, stamp-exclude, bullet-indent]"},
        {"long help lists keys with help",
         {"config", "get", "--help"},
         "Print a setting's value.\n",
         "- bullet-indent: Indent unit for entries nested under a childless bullet: tab or spaces\n"},
        {"help after a complete command line", {"read", "a.md", "--help"}, "Print a note's contents.\n"},
    };
    // Each output is kept under its argument list, so the checks after the loop can look up a
    // case's output by the command line that produced it.
    std::map<std::vector<std::string>, std::string> out_of;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with(c.starts_with)) << r.out;
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << r.out;
        // Help and version are answers, not errors, so nothing may reach standard error.
        EXPECT_EQ(r.err, "");
        out_of[c.args] = r.out;
    }
    // Short help shows no key help lines; the root lists its commands in order, help last.
    EXPECT_EQ(out_of.at({"config", "get", "-h"}).find("Notebook used when"), std::string::npos);
    // The short root help is the one searched for the command listing.
    const std::string& root_help = out_of.at({"-h"});
    // Each name is searched from where the previous one was found, so the names must appear in
    // this order. The "\n  " prefix and trailing space match only indented listing lines. If one
    // name is missing, at becomes npos, and every later find from npos fails too, so each later
    // name is reported as well.
    std::size_t at = 0;
    for (const char* name : {"config", "path", "read", "list", "search", "open", "new", "append", "remove",
                             "check", "uncheck", "frontmatter", "help"}) {
        const std::size_t found = root_help.find(std::string("\n  ") + name + " ", at);
        EXPECT_NE(found, std::string::npos) << name;
        at = found;
    }
}

// A parent command given no subcommand is a usage error with status 2. Its short help goes to
// standard error and nothing goes to standard output. The empty argument list is the root itself.
TEST_F(CommandLine, BareParentsShowHelpOnStderr) {
    struct Case {
        std::vector<std::string> args;
        std::string starts_with;
    };
    const Case cases[] = {
        {{}, "CLI for a local markdown notebook\n\nUsage: plonte <COMMAND>\n"},
        {{"config"}, "Work with plonte's configuration\n\nUsage: plonte config <COMMAND>\n"},
        {{"frontmatter"}, "Work with a note's properties\n\nUsage: plonte frontmatter <COMMAND>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts_with);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(c.starts_with)) << r.err;
    }
}

// Each case must fail while parsing, with status 2 and clap-style output: the error line, an
// optional tip, a usage line and the closing hint.
TEST_F(CommandLine, UsageErrors) {
    // Invalid settings must not matter: nothing is read before the command is known.
    write_file(user_config_path(), "this is = = not toml\n");
    // "[[[" is not valid TOML. A command that loaded this file before rejecting its arguments
    // would report a settings error instead of the expected usage error.
    write_file(notebook + "/.plonte.toml", "[[[\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string error;  // the first line of standard error
        // Empty by default, and find("") is 0, so a case without a second line passes that check.
        std::string more = {};
    };
    const Case cases[] = {
        {"unknown command", {"frobnicate"}, "error: unrecognized subcommand 'frobnicate'"},
        {"misspelt command",
         {"apend", "x"},
         "error: unrecognized subcommand 'apend'",
         "tip: a similar subcommand exists: 'append'"},
        {"misspelt option",
         {"read", "--nme", "a"},
         "error: unexpected argument '--nme' found",
         "tip: a similar argument exists: '--name'"},
        {"version after a subcommand", {"list", "--version"}, "error: unexpected argument '--version' found"},
        {"short version after a subcommand", {"list", "-V"}, "error: unexpected argument '-V' found"},
        {"target and name",
         {"read", "a.md", "--name", "a"},
         "error: the argument '--name <NAME>' cannot be used with '[TARGET]'"},
        {"target and date",
         {"append", "x", "a.md", "--date", "today"},
         "error: the argument '--date <WHEN>' cannot be used with '[TARGET]'"},
        {"name and date",
         {"path", "--name", "a", "--date=today"},
         "error: the argument '--date <WHEN>' cannot be used with '--name <NAME>'"},
        {"name on new", {"new", "--name", "a"}, "error: unexpected argument '--name' found"},
        {"new: target and date",
         {"new", "a.md", "--date", "today"},
         "error: the argument '--date <WHEN>' cannot be used with '[TARGET]'"},
        {"notebook twice",
         {"list", "--notebook", "a", "--notebook", "b"},
         "error: the argument '--notebook <DIR>' cannot be used multiple times"},
        {"key in another case",
         {"config", "get", "Editor"},
         "error: invalid value 'Editor' for '<KEY>'",
         "tip: a similar value exists: 'editor'"},
        {"unknown key", {"config", "unset", "colour"}, "error: invalid value 'colour' for '<KEY>'"},
        {"search without query",
         {"search"},
         "error: the following required arguments were not provided:",
         "  <QUERY>\n"},
        {"remove without match",
         {"remove", "a.md"},
         "error: the following required arguments were not provided:",
         "  --match <BULLET>\n"},
        {"missing option value",
         {"read", "--date"},
         "error: a value is required for '--date <WHEN>' but none was supplied"},
        {"hyphen token is no value of --name",
         {"read", "--name", "-x"},
         "error: a value is required for '--name <NAME>' but none was supplied"},
        {"config set refuses a hyphen value",
         {"config", "set", "editor", "-x"},
         "error: unexpected argument '-x' found",
         "tip: to pass '-x' as a value, use '-- -x'"},
        {"text spelled like an option is the option",
         {"append", "--under"},
         "error: a value is required for '--under <HEADING>' but none was supplied"},
        {"a positional too many", {"read", "a.md", "b.md"}, "error: unexpected argument 'b.md' found"},
        {"text not UTF-8",
         {"append", "caf\xe9"},
         "error: invalid UTF-8 was detected in the value of '<TEXT>'"},
        {"query not UTF-8",
         {"search", "\xff"},
         "error: invalid UTF-8 was detected in the value of '<QUERY>'"},
        {"name not UTF-8",
         {"read", "--name", "\xff"},
         "error: invalid UTF-8 was detected in the value of '--name <NAME>'"},
    };
    // None of them gets past the command line, so they may run side by side.
    std::vector<std::vector<std::string>> arg_lists;
    // The argument lists keep the order of cases, because results[i] is read below as the result
    // of cases[i].
    for (const Case& c : cases) arg_lists.push_back(c.args);
    const std::vector<RunResult> results = run_each(arg_lists);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const RunResult& r = results[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The appended newline makes the expected text match the whole first line, not just a
        // prefix of it.
        EXPECT_TRUE(r.err.starts_with(c.error + "\n")) << r.err;
        EXPECT_NE(r.err.find(c.more), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\nUsage: plonte"), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nFor more information, try '--help'.\n")) << r.err;
    }
}

// These command lines are valid: whatever the command then does, it is not a
// usage error.
TEST_F(CommandLine, HyphenValuesAndRawPathsAreAccepted) {
    // Values that begin with a hyphen are accepted where an option takes a value, such as "-h"
    // after --under or "--date" after --match, and after "--". Bytes that are not UTF-8 are
    // accepted in a target or a notebook path, unlike in text or a query.
    const std::vector<std::vector<std::string>> valid = {
        {"append", "- a bullet", "--notebook", notebook},
        {"append", "--notebook", notebook, "--", "--under"},
        {"append", "x", "--under", "-h", "--under-bullet", "--name", "--notebook", notebook},
        {"remove", "--match", "-x", "--notebook", notebook},
        {"check", "--match", "--date", "--notebook", notebook},
        {"frontmatter", "set", "k", "-v", "--notebook", notebook},
        {"config", "set", "editor", "--", "-x"},
        {"search", "-todo", "--notebook", notebook},
        {"read", "n\xff.md", "--notebook", notebook},
        {"list", "--notebook", notebook + "/\xfe"},
    };
    for (const auto& args : valid) {
        // Every list has at least two entries, so args[1] exists.
        SCOPED_TRACE(args[0] + " " + args[1]);
        const RunResult r = run(args);
        // Status 1 is allowed, because the command itself may fail, for example on a missing note.
        // Only status 2 marks a usage error.
        EXPECT_NE(r.status, 2) << r.err;
        EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
    }
}

// Output goes to a pipe, so TERM alone gives no colour. CLICOLOR_FORCE turns colour on, and
// NO_COLOR overrides it.
TEST_F(CommandLine, ColourFollowsTheEnvironment) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> extra;
        bool coloured;
    };
    const Case cases[] = {
        {"a pipe is not a terminal", {{"TERM", "xterm-256color"}}, false},
        {"forced", {{"CLICOLOR_FORCE", "1"}}, true},
        {"refused beats forced", {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variables are set in the shared env only for this case and erased after both runs.
        // EXPECT does not leave the loop early, so the erase always runs and no case leaks into
        // the next.
        for (const auto& [name, value] : c.extra) env[name] = value;
        const RunResult help = run({"--help"});
        const RunResult error = run({"frobnicate"});
        // "\x1b[" opens an ANSI escape sequence, so its presence stands for coloured output. Help
        // is checked on standard output and the error on standard error.
        EXPECT_EQ(help.out.find("\x1b[") != std::string::npos, c.coloured);
        EXPECT_EQ(error.err.find("\x1b[") != std::string::npos, c.coloured);
        for (const auto& [name, value] : c.extra) env.erase(name);
    }
}

}  // namespace
}  // namespace plonte::cli_test
