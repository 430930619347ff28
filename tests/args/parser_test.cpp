/*
 * Tests the command-line parser against one made-up command tree: the values it takes, every stop
 * (help, version and usage errors) with its message and tip, the rendered help pages, colour
 * styling, the similarity score behind the suggestions, and the colour decision made from the
 * environment and the output. The table-driven tests run each case through parse_args, which puts
 * the program name in front, and label failures with SCOPED_TRACE. A stop is checked by kind, by
 * the command path (whose first element must be the root itself), by message, by its first tip and
 * by its context lines. The colour test sets environment variables for one case at a time through
 * ColourEnv and asks about a pseudo-terminal and a pipe.
 */
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "args/internal.hpp"

namespace plonte::args {
namespace {

// A small tool with each feature the parser offers.
Command test_definition() {
    // add mixes a required positional that accepts hyphen-led tokens, an optional path positional,
    // a repeatable option that accepts hyphen-led values and two single-valued options, so the
    // cases can test how positionals and options interact.
    Command add{.name = "add", .about = "Add a thing"};
    add.args = {
        Arg{.id = "text", .value_name = "TEXT", .help = "Text", .required = true, .allow_hyphen = true},
        Arg{.id = "target", .value_name = "TARGET", .help = "Where", .type = ValueType::Path},
        Arg{.id = "tag",
            .long_name = "tag",
            .value_name = "TAG",
            .help = "Tag",
            .repeatable = true,
            .allow_hyphen = true},
        Arg{.id = "name", .long_name = "name", .value_name = "NAME", .help = "Name"},
        Arg{.id = "date", .long_name = "date", .value_name = "WHEN", .help = "Date"},
    };
    // The group makes target, name and date exclusive; Stops expects the conflict to be reported
    // against whichever of them comes later on the command line.
    add.groups = {{"Target", {"target", "name", "date"}}};

    // pick has a closed set of values whose help texts only long help shows, and a required
    // option, for the invalid-value and missing-option errors.
    Command pick{.name = "pick", .about = "Pick a colour"};
    pick.args = {
        Arg{.id = "color",
            .value_name = "COLOR",
            .help = "Colour",
            .required = true,
            .possible_values = {{"red", "Warm"}, {"blue", "Cold"}}},
        Arg{.id = "must",
            .long_name = "must",
            .value_name = "M",
            .help = "A required option",
            .required = true},
    };

    // group requires a subcommand and shows help when bare, so the help-subcommand and separator
    // cases can also run one level below the root.
    Command group{.name = "group", .about = "A group", .subcommand_required = true, .help_when_bare = true};
    group.subcommands = {Command{.name = "inner", .about = "Inner"}};

    // Only the root has a version, so --version and -V on a subcommand are expected to be
    // unexpected arguments.
    Command root{.name = "tool",
                 .about = "A tool",
                 .long_about = "A tool.\n\nMore about it.",
                 .version = "1.2.3",
                 .subcommand_required = true,
                 .help_when_bare = true};
    // Every test builds its own tree by value and keeps it as a local; Stop::path holds pointers
    // into that tree, so the tree must outlive the result it is checked against.
    root.subcommands = {std::move(add), std::move(pick), std::move(group)};
    return root;
}

std::expected<Matches, Stop> parse_args(const Command& root, std::vector<std::string> args) {
    // argv[0] is the program name, so a case lists only the words after it; the views point into
    // `args`, which lives until parse returns.
    std::vector<std::string_view> argv = {"tool"};
    for (const std::string& arg : args) argv.push_back(arg);
    return parse(root, argv);
}

using Values = std::map<std::string, std::vector<std::string>>;

// Flattens the matches into an id-to-values map so that a case can compare the whole set with one
// map literal; this only holds if arguments that were not given are absent from matches.args,
// since the expected maps list only given ones.
Values values_of(const Matches& matches) {
    Values values;
    for (const ArgValues& given : matches.args) values[std::string(given.id)] = given.values;
    return values;
}

TEST(Parse, TakesValues) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Values expected;
    };
    // After "--", even help spellings are values, so the second "-h" fills target; an attached "="
    // value is taken as is even when it starts with hyphens, and "--name=" gives one empty value;
    // target is a path, so bytes that are not UTF-8 pass, while text rejects them in Stops.
    const Case cases[] = {
        {"plain positional", {"add", "x"}, {{"text", {"x"}}}},
        {"hyphen positional: a bullet", {"add", "- item"}, {{"text", {"- item"}}}},
        {"hyphen positional: number", {"add", "-5"}, {{"text", {"-5"}}}},
        {"hyphen positional: unknown long option", {"add", "--nope"}, {{"text", {"--nope"}}}},
        {"option spelling after --", {"add", "--", "--tag"}, {{"text", {"--tag"}}}},
        {"help spelling after --", {"add", "--", "--help", "-h"}, {{"text", {"--help"}}, {"target", {"-h"}}}},
        {"hyphen option takes anything",
         {"add", "x", "--tag", "-y", "--tag", "--name"},
         {{"text", {"x"}}, {"tag", {"-y", "--name"}}}},
        {"attached values",
         {"add", "x", "--tag=--z", "--name=-n"},
         {{"text", {"x"}}, {"tag", {"--z"}}, {"name", {"-n"}}}},
        {"empty attached value", {"add", "x", "--name="}, {{"text", {"x"}}, {"name", {""}}}},
        {"options before positionals",
         {"add", "--tag", "a", "x", "t"},
         {{"tag", {"a"}}, {"text", {"x"}}, {"target", {"t"}}}},
        {"single hyphen is a value", {"add", "x", "-"}, {{"text", {"x"}}, {"target", {"-"}}}},
        {"path keeps raw bytes",
         {"add", "x", "n\xff\xfe.md"},
         {{"text", {"x"}}, {"target", {"n\xff\xfe.md"}}}},
        {"possible value", {"pick", "blue", "--must", "m"}, {{"color", {"blue"}}, {"must", {"m"}}}},
    };
    const Command root = test_definition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_args(root, c.args);
        // Prints the rendered stop on failure, so an unexpected error shows its own message.
        ASSERT_TRUE(parsed.has_value()) << render(parsed.error(), false);
        ASSERT_TRUE(parsed->subcommand);
        // Every case starts with a subcommand name, so the first argument is the expected
        // subcommand.
        EXPECT_EQ(parsed->subcommand_name, c.args[0]);
        EXPECT_EQ(values_of(*parsed->subcommand), c.expected);
    }
}

TEST(Parse, NestedSubcommand) {
    const Command root = test_definition();
    auto parsed = parse_args(root, {"group", "inner"});
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->subcommand_name, "group");
    ASSERT_TRUE(parsed->subcommand && parsed->subcommand->subcommand);
    EXPECT_EQ(parsed->subcommand->subcommand_name, "inner");
}

TEST(Parse, Stops) {
    using Kind = Stop::Kind;
    // tip is matched as a substring of the first tip only; "none" requires no tips, and an empty
    // one is not checked. context, when set, must be the only context line.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Kind kind;
        std::string command;  // the command the stop concerns
        std::string message = {};
        std::string tip = {};  // "none": no tip at all
        std::string context = {};
    };
    // A help flag or "help" after the help subcommand shows the help of the help subcommand
    // itself, so the stop concerns its parent: "tool" at the root and "group" below it. In
    // "misspelt option taken as a hyphen value", text accepts hyphen-led tokens, so "--tagg" fills
    // text, "a" fills target and "x" is then one too many.
    const Case cases[] = {
        {"bare root", {}, Kind::BareHelp, "tool"},
        {"bare group", {"group"}, Kind::BareHelp, "group"},
        {"only a separator",
         {"--"},
         Kind::UsageError,
         "tool",
         "'tool' requires a subcommand but one was not provided"},
        {"short help", {"-h"}, Kind::ShortHelp, "tool"},
        {"long help", {"--help"}, Kind::LongHelp, "tool"},
        {"help subcommand", {"help"}, Kind::LongHelp, "tool"},
        {"help of a subcommand", {"help", "add"}, Kind::LongHelp, "add"},
        {"help of a nested subcommand", {"help", "group", "inner"}, Kind::LongHelp, "inner"},
        {"nested help subcommand", {"group", "help", "inner"}, Kind::LongHelp, "inner"},
        {"subcommand help wins over missing arguments", {"add", "--help"}, Kind::LongHelp, "add"},
        {"short help of subcommand", {"pick", "-h"}, Kind::ShortHelp, "pick"},
        {"help of help", {"help", "-h"}, Kind::LongHelp, "tool"},
        {"help of help past a subcommand", {"help", "add", "--help"}, Kind::LongHelp, "tool"},
        {"help of help past a parent", {"help", "group", "-h"}, Kind::LongHelp, "tool"},
        {"help of a nested help", {"help", "group", "help"}, Kind::LongHelp, "group"},
        {"help of help at a parent", {"group", "help", "--help"}, Kind::LongHelp, "group"},
        {"help of help at a parent past a subcommand",
         {"group", "help", "inner", "-h"},
         Kind::LongHelp,
         "group"},
        {"misspelt option taken as a hyphen value",
         {"add", "--tagg", "a", "x"},
         Kind::UsageError,
         "add",
         "unexpected argument 'x' found",
         "'--tagg' was taken as the value of '<TEXT>'; a similar argument exists: '--tag'"},
        {"help of unknown", {"help", "nope"}, Kind::UsageError, "tool", "unrecognized subcommand 'nope'"},
        {"version", {"--version"}, Kind::Version, "tool"},
        {"short version", {"-V"}, Kind::Version, "tool"},
        {"version on a subcommand",
         {"add", "x", "--version"},
         Kind::UsageError,
         "add",
         "unexpected argument '--version' found"},
        {"short version on a subcommand",
         {"pick", "-V"},
         Kind::UsageError,
         "pick",
         "unexpected argument '-V' found"},
        {"misspelt subcommand",
         {"ad"},
         Kind::UsageError,
         "tool",
         "unrecognized subcommand 'ad'",
         "a similar subcommand exists: 'add'"},
        {"unrelated subcommand",
         {"zzzz"},
         Kind::UsageError,
         "tool",
         "unrecognized subcommand 'zzzz'",
         "none"},
        {"misspelt option",
         {"add", "x", "--nam", "y"},
         Kind::UsageError,
         "add",
         "unexpected argument '--nam' found",
         "a similar argument exists: '--name'"},
        {"unknown short option",
         {"add", "x", "-q"},
         Kind::UsageError,
         "add",
         "unexpected argument '-q' found",
         "to pass '-q' as a value, use '-- -q'"},
        {"option at the root", {"--tag", "x"}, Kind::UsageError, "tool", "unexpected argument '--tag' found"},
        {"missing option value",
         {"add", "x", "--tag"},
         Kind::UsageError,
         "add",
         "a value is required for '--tag <TAG>' but none was supplied"},
        {"hyphen token is no value without the rule",
         {"add", "x", "--name", "-y"},
         Kind::UsageError,
         "add",
         "a value is required for '--name <NAME>' but none was supplied",
         "use '--name=-y'"},
        {"separator is no value",
         {"add", "x", "--name", "--"},
         Kind::UsageError,
         "add",
         "a value is required for '--name <NAME>' but none was supplied"},
        {"single-valued twice",
         {"add", "x", "--name", "a", "--name=b"},
         Kind::UsageError,
         "add",
         "the argument '--name <NAME>' cannot be used multiple times"},
        {"group conflict names the later one",
         {"add", "x", "t", "--name", "n"},
         Kind::UsageError,
         "add",
         "the argument '--name <NAME>' cannot be used with '[TARGET]'"},
        {"group conflict, option first",
         {"add", "x", "--date", "d", "t"},
         Kind::UsageError,
         "add",
         "the argument '[TARGET]' cannot be used with '--date <WHEN>'"},
        {"positional too many",
         {"add", "x", "t", "extra"},
         Kind::UsageError,
         "add",
         "unexpected argument 'extra' found"},
        {"required positional missing",
         {"add", "--tag", "a"},
         Kind::UsageError,
         "add",
         "the following required arguments were not provided:",
         "",
         "  <TEXT>"},
        {"required option missing",
         {"pick", "red"},
         Kind::UsageError,
         "pick",
         "the following required arguments were not provided:",
         "",
         "  --must <M>"},
        {"text not UTF-8",
         {"add", "caf\xe9"},
         Kind::UsageError,
         "add",
         "invalid UTF-8 was detected in the value of '<TEXT>'"},
        {"option text not UTF-8",
         {"add", "x", "--name=\xff"},
         Kind::UsageError,
         "add",
         "invalid UTF-8 was detected in the value of '--name <NAME>'"},
        {"value on help",
         {"--help=1"},
         Kind::UsageError,
         "tool",
         "unexpected value '1' for '--help' found; no more were expected"},
        {"impossible value",
         {"pick", "green", "--must", "m"},
         Kind::UsageError,
         "pick",
         "invalid value 'green' for '<COLOR>'",
         "",
         "  [possible values: red, blue]"},
        {"misspelt value",
         {"pick", "bleu", "--must", "m"},
         Kind::UsageError,
         "pick",
         "invalid value 'bleu' for '<COLOR>'",
         "a similar value exists: 'blue'"},
        {"value in another case",
         {"pick", "Red", "--must", "m"},
         Kind::UsageError,
         "pick",
         "invalid value 'Red' for '<COLOR>'"},
        {"token after separator at a parent",
         {"group", "--", "inner"},
         Kind::UsageError,
         "group",
         "unexpected argument 'inner' found"},
        {"option after separator",
         {"add", "--", "x", "t", "--name"},
         Kind::UsageError,
         "add",
         "unexpected argument '--name' found",
         "to use '--name' as an option, put it before '--'"},
        {"option with value after separator",
         {"add", "--", "x", "t", "--date=today"},
         Kind::UsageError,
         "add",
         "unexpected argument '--date=today' found",
         "to use '--date=today' as an option, put it before '--'"},
        {"help flag after separator at a parent",
         {"group", "--", "--help"},
         Kind::UsageError,
         "group",
         "unexpected argument '--help' found",
         "to use '--help' as an option, put it before '--'"},
        {"misspelt option after separator",
         {"add", "--", "x", "t", "--nam"},
         Kind::UsageError,
         "add",
         "unexpected argument '--nam' found",
         "a similar argument exists: '--name'"},
    };
    const Command root = test_definition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_args(root, c.args);
        ASSERT_FALSE(parsed.has_value());
        const Stop& stop = parsed.error();
        EXPECT_EQ(stop.kind, c.kind) << render(stop, false);
        // path.front() is compared by address with the local root, so parse must point into the
        // caller's tree, not into a copy of it.
        ASSERT_FALSE(stop.path.empty());
        EXPECT_EQ(stop.path.front(), &root);
        EXPECT_EQ(stop.path.back()->name, c.command);
        EXPECT_EQ(stop.message, c.message);
        if (c.tip == "none") {
            EXPECT_TRUE(stop.tips.empty());
        } else if (!c.tip.empty()) {
            // Prints the first tip, or "no tip", so a failed match shows what the parser
            // suggested.
            EXPECT_TRUE(!stop.tips.empty() && stop.tips.front().find(c.tip) != std::string::npos)
                << (stop.tips.empty() ? "no tip" : stop.tips.front());
        }
        if (!c.context.empty()) {
            EXPECT_EQ(stop.context, std::vector<std::string>{c.context});
        }
    }
}

TEST(Render, Pages) {
    const Command root = test_definition();
    // A command line that parses gives "(parsed)", so a case that wrongly succeeds shows a
    // readable mismatch rather than crashing on error().
    const auto text_of = [&](std::vector<std::string> args) {
        auto parsed = parse_args(root, std::move(args));
        return parsed ? std::string("(parsed)") : render(parsed.error(), false);
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    // The short page shows a value's choices inline in brackets; the long page lists each value
    // with its help text and points back to -h, while the short page points to --help.
    const Case cases[] = {
        {"version", {"-V"}, "tool 1.2.3\n"},
        {"short root help",
         {"-h"},
         "A tool\n\nUsage: tool <COMMAND>\n\nCommands:\n  add    Add a thing\n  pick   Pick a colour\n"
         "  group  A group\n  help   Print this message or the help of the given subcommand(s)\n\nOptions:\n"
         "  -h, --help     Print help (see more with '--help')\n  -V, --version  Print version\n"},
        {"short help lists value names",
         {"pick", "-h"},
         "Pick a colour\n\nUsage: tool pick --must <M> <COLOR>\n\nArguments:\n"
         "  <COLOR>         Colour [possible values: red, blue]\n\nOptions:\n"
         "      --must <M>  A required option\n  -h, --help      Print help (see more with '--help')\n"},
        {"long help lists value help",
         {"help", "pick"},
         "Pick a colour\n\nUsage: tool pick --must <M> <COLOR>\n\nArguments:\n  <COLOR>\n          Colour\n\n"
         "          Possible values:\n          - red: Warm\n          - blue: Cold\n\nOptions:\n      "
         "--must <M>\n"
         "          A required option\n\n  -h, --help\n          Print help (see a summary with '-h')\n"},
        {"usage error",
         {"ad"},
         "error: unrecognized subcommand 'ad'\n\n  tip: a similar subcommand exists: 'add'\n\nUsage: tool "
         "<COMMAND>\n\n"
         "For more information, try '--help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_of(c.args), c.expected);
    }
    // Long help opens with long_about rather than about.
    EXPECT_TRUE(text_of({"--help"}).starts_with("A tool.\n\nMore about it.\n\nUsage: tool <COMMAND>\n"));
    // Both spellings of a subcommand's help must render the same page.
    EXPECT_EQ(text_of({"help", "add"}), text_of({"add", "--help"}));
    // A bare root shows the short help page, the same as -h.
    EXPECT_EQ(text_of({}), text_of({"-h"}));
    const std::string help_of_help =
        "Print this message or the help of the given subcommand(s)\n\nUsage: tool help [COMMAND]...\n\n"
        "Arguments:\n  [COMMAND]...  Print help for the subcommand(s)\n";
    const std::string group_help_of_help =
        "Print this message or the help of the given subcommand(s)\n\nUsage: tool group help [COMMAND]...\n\n"
        "Arguments:\n  [COMMAND]...  Print help for the subcommand(s)\n";
    // All four lines show the root's help subcommand, even the one that passes through group, so
    // the usage line reads "tool help" and not "tool group help".
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"help", "help"}, {"help", "-h"}, {"help", "add", "--help"}, {"help", "group", "inner", "-h"}})
        EXPECT_EQ(text_of(args), help_of_help);
    // Inside group, the help subcommand is group's own, so its usage line reads "tool group help".
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"group", "help", "help"}, {"group", "help", "--help"}, {"help", "group", "help"}})
        EXPECT_EQ(text_of(args), group_help_of_help);
}

TEST(Render, ColourOnlyAddsStyles) {
    const Command root = test_definition();
    // Matches SGR sequences only: ESC [ then digits and semicolons, ending in m.
    const std::regex escape("\x1b\\[[0-9;]*m");
    // {"pick", "x"} misses --must, so an error page is styled as well as the help pages.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"ad"}, {"pick", "x"}}) {
        auto parsed = parse_args(root, args);
        ASSERT_FALSE(parsed.has_value());
        const std::string plain = render(parsed.error(), false);
        const std::string coloured = render(parsed.error(), true);
        EXPECT_EQ(plain.find('\x1b'), std::string::npos);
        EXPECT_NE(coloured.find("\x1b["), std::string::npos);
        // Removing every SGR sequence must leave exactly the plain text, so colour can add styles
        // but never change the words.
        EXPECT_EQ(std::regex_replace(coloured, escape, ""), plain);
    }
}

// usage_error lets a caller report its own error in the parser's layout: error line, usage of the
// given command and the --help hint.
TEST(Render, CallerUsageError) {
    const Command root = test_definition();
    EXPECT_EQ(render(usage_error(root, "something is off"), false),
              "error: something is off\n\nUsage: tool <COMMAND>\n\nFor more information, try '--help'.\n");
    // Usage errors exit with status 2.
    EXPECT_EQ(exit_status(usage_error(root, "x")), 2);
}

TEST(Similarity, JaroWinkler) {
    // Standard pairs with known scores; the second also checks a length difference between the two
    // strings.
    EXPECT_NEAR(jaro_winkler("martha", "marhta"), 0.9611, 1e-3);
    EXPECT_NEAR(jaro_winkler("dixon", "dicksonx"), 0.8133, 1e-3);
    EXPECT_DOUBLE_EQ(jaro_winkler("same", "same"), 1.0);
    EXPECT_DOUBLE_EQ(jaro_winkler("abc", "xyz"), 0.0);
    // A score against an empty string is 0, not an error.
    EXPECT_DOUBLE_EQ(jaro_winkler("", "x"), 0.0);
    const std::string_view names[] = {"append", "open", "search"};
    EXPECT_EQ(most_similar("apend", names), "append");
    // most_similar gives nothing when no candidate scores high enough, so "qqq" gets no
    // suggestion.
    EXPECT_EQ(most_similar("qqq", names), std::nullopt);
}

// Sets the colour variables for one case and puts the old values back.
class ColourEnv {
public:
    // Saves and unsets all five variables before setting the case's own, so a value inherited from
    // the environment the tests run in cannot leak into a case.
    explicit ColourEnv(const std::map<std::string, std::string>& values) {
        for (const char* name : {"NO_COLOR", "CLICOLOR", "CLICOLOR_FORCE", "TERM", "CI"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Puts each variable back as it was, unsetting those that were unset before.
    ~ColourEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Colour, EnvironmentAndTerminal) {
    // A pseudo-terminal stands in for a real one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // The slave end opened through ptsname is the descriptor that acts as a terminal; the master
    // only has to stay open while it is used.
    const int tty = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0);
    int pipe_fds[2];
    // The pipe's write end stands for output that is not a terminal.
    ASSERT_EQ(::pipe(pipe_fds), 0);

    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        bool on_tty;
        bool on_pipe;
    };
    // On a terminal colour needs a TERM other than "dumb", unless CI or CLICOLOR is set;
    // CLICOLOR=0 and a non-empty NO_COLOR turn it off; a CLICOLOR_FORCE other than 0 turns it on
    // even on a pipe and beats CLICOLOR=0 and "dumb", but NO_COLOR beats CLICOLOR_FORCE.
    const Case cases[] = {
        {"terminal with TERM", {{"TERM", "xterm"}}, true, false},
        {"no TERM", {}, false, false},
        {"dumb terminal", {{"TERM", "dumb"}}, false, false},
        {"CI without TERM", {{"CI", "true"}}, true, false},
        {"CLICOLOR without TERM", {{"CLICOLOR", "1"}}, true, false},
        {"CLICOLOR=0", {{"TERM", "xterm"}, {"CLICOLOR", "0"}}, false, false},
        {"NO_COLOR", {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, false},
        {"empty NO_COLOR counts as unset", {{"TERM", "xterm"}, {"NO_COLOR", ""}}, true, false},
        {"CLICOLOR_FORCE", {{"CLICOLOR_FORCE", "1"}}, true, true},
        {"CLICOLOR_FORCE=0", {{"TERM", "xterm"}, {"CLICOLOR_FORCE", "0"}}, true, false},
        {"CLICOLOR_FORCE beats CLICOLOR=0 and dumb",
         {{"CLICOLOR_FORCE", "1"}, {"CLICOLOR", "0"}, {"TERM", "dumb"}},
         true,
         true},
        {"NO_COLOR beats CLICOLOR_FORCE", {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // env is destroyed at the end of each iteration, so every case starts from the saved
        // environment.
        const ColourEnv env(c.env);
        EXPECT_EQ(use_color(tty), c.on_tty);
        EXPECT_EQ(use_color(pipe_fds[1]), c.on_pipe);
    }
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::close(tty);
    ::close(master);
}

}  // namespace
}  // namespace plonte::args
