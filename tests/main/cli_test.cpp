/*
 * Checks the command-line definition from build_cli and how decode_cli turns parse results into
 * Cli variants. parse_and_decode runs args::parse and then decode_cli, and turns an error from
 * either stage into text, so tests can compare full messages. check_command walks the definition
 * tree recursively and checks rules the parser does not enforce. The Decode tests compare decoded
 * fields against expected values. They also build Matches by hand, which the parser would refuse,
 * to reach the errors that decode_cli raises itself. The help tests compare only the usage line
 * taken from the rendered error.
 */
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "main/cli/cli.hpp"
#include "main/cli/version.hpp"

namespace plonte {
namespace {

// Puts the program name first, as argv[0] would be. A parse error is rendered through
// args::render, and a decode error becomes its message.
std::expected<Cli, std::string> parse_and_decode(const std::vector<std::string>& args) {
    const args::Command definition = build_cli();
    std::vector<std::string_view> argv = {"plonte"};
    for (const std::string& arg : args) argv.push_back(arg);
    auto matches = args::parse(definition, argv);
    if (!matches) return std::unexpected(args::render(matches.error(), false));
    auto cli = decode_cli(std::move(*matches));
    if (!cli) return std::unexpected(cli.error().message());
    return std::move(*cli);
}

// Walks the definition and checks what the parser cannot check for us.
void check_command(const args::Command& command, const std::string& path) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(command.about.empty());
    // about must be non-empty and end without a period. A long_about must start with about, a
    // period and a blank line, and then add more text.
    EXPECT_FALSE(command.about.ends_with('.'));
    if (!command.long_about.empty()) {
        const std::string start = std::string(command.about) + ".\n\n";
        EXPECT_TRUE(command.long_about.starts_with(start));
        EXPECT_GT(command.long_about.size(), start.size());
    }
    // Ids must be unique across positionals and options together. Long names must be unique and
    // must not take help or version, which the parser reserves.
    std::set<std::string_view> ids, long_names;
    bool optional_positional_seen = false;
    for (const args::Arg& arg : command.args) {
        EXPECT_TRUE(ids.insert(arg.id).second) << arg.id;
        EXPECT_FALSE(arg.help.empty()) << arg.id;
        if (arg.positional()) {
            // A required positional after an optional one could never be reached.
            EXPECT_FALSE(arg.required && optional_positional_seen) << arg.id;
            optional_positional_seen |= !arg.required;
        } else {
            EXPECT_TRUE(long_names.insert(arg.long_name).second) << arg.long_name;
            EXPECT_NE(arg.long_name, "help");
            EXPECT_NE(arg.long_name, "version");
        }
    }
    // Every group member must name an id declared on the same command.
    for (const args::Group& group : command.groups)
        for (const std::string_view member : group.members) EXPECT_TRUE(ids.contains(member)) << member;
    // A command with subcommands must require one and show help when run bare. A leaf command must
    // do neither.
    EXPECT_EQ(command.subcommand_required, !command.subcommands.empty());
    EXPECT_EQ(command.help_when_bare, !command.subcommands.empty());
    for (const args::Command& sub : command.subcommands)
        check_command(sub, path + " " + std::string(sub.name));
}

TEST(Definition, IsConsistent) {
    const args::Command root = build_cli();
    EXPECT_EQ(root.name, "plonte");
    // Only the root carries the program version; every subcommand's version is empty.
    EXPECT_EQ(root.version, program_version);
    check_command(root, "plonte");
    std::vector<std::string_view> names;
    for (const args::Command& sub : root.subcommands) {
        names.push_back(sub.name);
        EXPECT_TRUE(sub.version.empty()) << sub.name;
    }
    // This order also fixes the variant indexes checked in EveryCommandLandsOnItsVariant: config
    // is 0 and frontmatter is 11.
    EXPECT_EQ(names, (std::vector<std::string_view>{"config", "path", "read", "list", "search", "open", "new",
                                                    "append", "remove", "check", "uncheck", "frontmatter"}));
}

TEST(Definition, ConfigKeysInOrder) {
    const args::Command root = build_cli();
    // Reaches get by position, as the third subcommand of config, which is the first subcommand.
    // The name assertion catches any reordering.
    const args::Command& get = root.subcommands[0].subcommands[2];
    ASSERT_EQ(get.name, "get");
    // The possible values of get's first argument must follow all_config_keys in order, named by
    // config_key_name, each with help text.
    ASSERT_EQ(get.args[0].possible_values.size(), all_config_keys.size());
    for (std::size_t k = 0; k < all_config_keys.size(); ++k) {
        EXPECT_EQ(get.args[0].possible_values[k].name, config_key_name(all_config_keys[k]));
        EXPECT_FALSE(get.args[0].possible_values[k].help.empty());
    }
}

// Each row gives only the required arguments: a query for search, text for append, --match for
// remove, check and uncheck, and a key for frontmatter get. The row's index must equal the decoded
// variant's position.
TEST(Decode, EveryCommandLandsOnItsVariant) {
    struct Case {
        std::vector<std::string> args;
        std::size_t index;
    };
    const Case cases[] = {
        {{"config", "path"}, 0},
        {{"path"}, 1},
        {{"read"}, 2},
        {{"list"}, 3},
        {{"search", "q"}, 4},
        {{"open"}, 5},
        {{"new"}, 6},
        {{"append", "t"}, 7},
        {{"remove", "--match", "m"}, 8},
        {{"check", "--match", "m"}, 9},
        {{"uncheck", "--match", "m"}, 10},
        {{"frontmatter", "get", "k"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto cli = parse_and_decode(c.args);
        ASSERT_TRUE(cli.has_value()) << cli.error();
        EXPECT_EQ(cli->command.value.index(), c.index);
    }
}

// Options that take a value accept the next token even when it starts with a hyphen or spells
// another option. "--" makes every later token positional.
TEST(Decode, Values) {
    using Check = std::function<void(const Command&)>;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Check check;
    };
    const Case cases[] = {
        {"bullet text starting with a hyphen",
         {"append", "- item"},
         [](const Command& c) { EXPECT_EQ(std::get<Command::Append>(c.value).text, "- item"); }},
        {"option spelling as text after --",
         {"append", "--", "--under"},
         [](const Command& c) {
             const auto& a = std::get<Command::Append>(c.value);
             EXPECT_EQ(a.text, "--under");
             EXPECT_TRUE(a.under.empty());
         }},
        {"option spelling without -- is the option",
         {"append", "--under", "H", "text"},
         [](const Command& c) {
             const auto& a = std::get<Command::Append>(c.value);
             EXPECT_EQ(a.text, "text");
             EXPECT_EQ(a.under, std::vector<std::string>{"H"});
         }},
        {"repeated options keep their order; hyphen values",
         {"append", "x", "--under", "A", "--under-bullet", "-b", "--under=-B", "--under-bullet", "--name"},
         [](const Command& c) {
             // "--under=-B" and the separate "--under A" gather in command-line order. The
             // "--name" after --under-bullet is consumed as its value, so target_args.name stays
             // unset.
             const auto& a = std::get<Command::Append>(c.value);
             EXPECT_EQ(a.under, (std::vector<std::string>{"A", "-B"}));
             EXPECT_EQ(a.under_bullet, (std::vector<std::string>{"-b", "--name"}));
             EXPECT_FALSE(a.target_args.name);
         }},
        {"match takes a hyphen value",
         {"remove", "--match", "-x", "--under", "--date", "n.md"},
         [](const Command& c) {
             // --under consumes "--date" as its value, so the date stays unset and n.md is the
             // target.
             const auto& r = std::get<Command::Remove>(c.value);
             EXPECT_EQ(r.matched, "-x");
             EXPECT_EQ(r.under, std::vector<std::string>{"--date"});
             EXPECT_EQ(r.target_args.target, "n.md");
             EXPECT_FALSE(r.target_args.date);
         }},
        {"uncheck fields",
         {"uncheck", "--match=[ ] a", "--date", "today", "--notebook", "nb"},
         [](const Command& c) {
             const auto& u = std::get<Command::Uncheck>(c.value);
             EXPECT_EQ(u.matched, "[ ] a");
             EXPECT_EQ(u.target_args.date, "today");
             EXPECT_EQ(u.notebook_arg.notebook, "nb");
         }},
        {"frontmatter set takes a hyphen value",
         {"frontmatter", "set", "k", "-v", "a.md"},
         [](const Command& c) {
             const auto& s =
                 std::get<FrontmatterCommand::Set>(std::get<Command::Frontmatter>(c.value).command.value);
             EXPECT_EQ(s.key, "k");
             EXPECT_EQ(s.value, "-v");
             EXPECT_EQ(s.target_args.target, "a.md");
         }},
        {"frontmatter remove",
         {"frontmatter", "remove", "tags", "x", "--name", "n"},
         [](const Command& c) {
             const auto& r =
                 std::get<FrontmatterCommand::Remove>(std::get<Command::Frontmatter>(c.value).command.value);
             EXPECT_EQ(r.item, "x");
             EXPECT_EQ(r.target_args.name, "n");
         }},
        {"raw path bytes",
         {"read", "n\xff.md", "--notebook", "/tmp/\xfe"},
         [](const Command& c) {
             // Bytes that are not valid UTF-8 reach the fields unchanged.
             const auto& r = std::get<Command::Read>(c.value);
             EXPECT_EQ(r.target_args.target, "n\xff.md");
             EXPECT_EQ(r.notebook_arg.notebook, "/tmp/\xfe");
         }},
        {"search query with a hyphen",
         {"search", "-todo"},
         [](const Command& c) { EXPECT_EQ(std::get<Command::Search>(c.value).query, "-todo"); }},
        {"new with a date",
         {"new", "--date=2024-01-02"},
         [](const Command& c) {
             const auto& n = std::get<Command::New>(c.value);
             EXPECT_EQ(n.target_args.date, "2024-01-02");
             EXPECT_FALSE(n.target_args.target);
         }},
        {"config set",
         {"config", "set", "bullet-indent", "tab", "--notebook", "nb"},
         [](const Command& c) {
             // The key text "bullet-indent" decodes to the ConfigKey enumerator, not a string.
             const auto& s = std::get<ConfigCommand::Set>(std::get<Command::Config>(c.value).command.value);
             EXPECT_EQ(s.key, ConfigKey::BulletIndent);
             EXPECT_EQ(s.value, "tab");
             EXPECT_EQ(s.notebook_arg.notebook, "nb");
         }},
        {"config set value after --",
         {"config", "set", "editor", "--", "-x"},
         [](const Command& c) {
             EXPECT_EQ(std::get<ConfigCommand::Set>(std::get<Command::Config>(c.value).command.value).value,
                       "-x");
         }},
        {"config unset",
         {"config", "unset", "editor"},
         [](const Command& c) {
             EXPECT_EQ(std::get<ConfigCommand::Unset>(std::get<Command::Config>(c.value).command.value).key,
                       ConfigKey::Editor);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cli = parse_and_decode(c.args);
        ASSERT_TRUE(cli.has_value()) << cli.error();
        c.check(cli->command);
    }
}

// These Matches skip the parser, so decode_cli must detect missing or unknown parts itself. Its
// messages use the parser's wording.
TEST(Decode, RefusesWhatTheParserShouldHaveCaught) {
    struct Case {
        const char* name;
        std::function<args::Matches()> make;
        std::string message;
    };
    // Nests a child Matches as an owned subcommand under the given name, so nested commands can be
    // built one level at a time.
    const auto with_sub = [](std::string name, args::Matches sub) {
        args::Matches m;
        m.subcommand_name = std::move(name);
        m.subcommand = std::make_unique<args::Matches>(std::move(sub));
        return m;
    };
    const Case cases[] = {
        {"no subcommand", [] { return args::Matches{}; },
         "a subcommand is required but one was not provided"},
        {"unknown subcommand", [&] { return with_sub("bogus", {}); },
         "the subcommand 'bogus' wasn't recognized"},
        {"unknown nested subcommand", [&] { return with_sub("config", with_sub("bogus", {})); },
         "the subcommand 'bogus' wasn't recognized"},
        {"nested subcommand missing", [&] { return with_sub("frontmatter", {}); },
         "a subcommand is required but one was not provided"},
        {"query missing", [&] { return with_sub("search", {}); },
         "the following required argument was not provided: query"},
        {"matched missing", [&] { return with_sub("check", {}); },
         "the following required argument was not provided: matched"},
        {"item missing",
         [&] {
             args::Matches add;
             // The key is given, so the first missing required argument is item. Decoding checks
             // arguments one at a time, by name.
             add.args.push_back({"key", args::ValueType::Text, {"tags"}});
             return with_sub("frontmatter", with_sub("add", std::move(add)));
         },
         "the following required argument was not provided: item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cli = decode_cli(c.make());
        ASSERT_FALSE(cli.has_value());
        EXPECT_EQ(cli.error().message(), c.message);
    }
    // The entry shows a decode error as a usage error of the root command.
    const args::Command definition = build_cli();
    // With no subcommand context, the usage line is the root's "plonte <COMMAND>".
    EXPECT_EQ(args::render(args::usage_error(definition, "the subcommand 'x' wasn't recognized"), false),
              "error: the subcommand 'x' wasn't recognized\n\nUsage: plonte <COMMAND>\n\n"
              "For more information, try '--help'.\n");
}

// Only the root, `config` and `frontmatter` own a `help`; whatever follows
// it, its own help page names the command that owns it.
TEST(Definition, HelpOfHelpBelongsToItsOwner) {
    const args::Command definition = build_cli();
    // Extracts the "Usage: " line up to its newline, or returns the whole error when no such line
    // exists. It returns "(parsed)" when the arguments succeed.
    const auto usage_of = [](const std::vector<std::string>& args) {
        auto parsed = parse_and_decode(args);
        if (parsed) return std::string("(parsed)");
        const std::size_t at = parsed.error().find("Usage: ");
        return at == std::string::npos ? parsed.error()
                                       : parsed.error().substr(at, parsed.error().find('\n', at) - at);
    };
    // The owners are the root, with an empty path, plus each subcommand that has subcommands of
    // its own. The assertion expects exactly three.
    std::vector<std::pair<std::vector<std::string>, const args::Command*>> owners = {{{}, &definition}};
    for (const args::Command& sub : definition.subcommands)
        if (!sub.subcommands.empty()) owners.push_back({{std::string(sub.name)}, &sub});
    ASSERT_EQ(owners.size(), 3u);
    for (const auto& [path, owner] : owners) {
        std::string expected = "Usage: plonte";
        for (const std::string& name : path) expected += " " + name;
        expected += " help [COMMAND]...";
        // Each ask is prefixed with the owner's path. Asking help about --help, -h, help itself,
        // or any sibling with --help or -h must show the owner's help usage.
        std::vector<std::vector<std::string>> asks = {{"help", "--help"}, {"help", "-h"}, {"help", "help"}};
        for (const args::Command& sub : owner->subcommands) {
            asks.push_back({"help", std::string(sub.name), "--help"});
            asks.push_back({"help", std::string(sub.name), "-h"});
        }
        for (std::vector<std::string> ask : asks) {
            ask.insert(ask.begin(), path.begin(), path.end());
            std::string line;
            for (const std::string& arg : ask) line += " " + arg;
            SCOPED_TRACE(line);
            EXPECT_EQ(usage_of(ask), expected);
        }
    }
    // "help config help" shows config's own help usage, not the root's.
    EXPECT_EQ(usage_of({"help", "config", "help"}), "Usage: plonte config help [COMMAND]...");
    EXPECT_EQ(usage_of({"help", "frontmatter", "help", "--help"}),
              "Usage: plonte frontmatter help [COMMAND]...");
}

// After `--` every token is positional, options included; the tip says to
// move the option, never suggests the option that was typed.
TEST(Definition, OptionAfterTheSeparator) {
    // After "--", x and --notebook are both positionals. search takes one query, so --notebook is
    // an unexpected extra.
    auto parsed = parse_and_decode({"search", "--", "x", "--notebook", "/tmp"});
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(),
              "error: unexpected argument '--notebook' found\n\n"
              "  tip: to use '--notebook' as an option, put it before '--'\n\n"
              "Usage: plonte search [OPTIONS] <QUERY>\n\nFor more information, try '--help'.\n");
}

}  // namespace
}  // namespace plonte
