// The definition of plonte's command line: every command, argument, value
// name, group and help line, handed to the argument parser.
#include <array>
#include <utility>
#include <vector>

#include "main/cli/cli.hpp"
#include "main/cli/help_texts.hpp"
#include "main/cli/version.hpp"

namespace plonte {
namespace {

// The subcommands of a command, moved in one by one: a braced list would
// copy every command and all it holds at each start-up.
template <class... Commands>
std::vector<args::Command> commands(Commands&&... list) {
    std::vector<args::Command> out;
    // Reserving the exact count lets every push_back move its command in without a reallocation
    // moving the earlier ones again.
    out.reserve(sizeof...(list));
    (out.push_back(std::forward<Commands>(list)), ...);
    return out;
}

using args::Arg;
using args::ValueType;

args::Command command(std::string_view name, const help_texts::About& texts) {
    // Every field not named here keeps its default, so a plain command takes no arguments and
    // needs no subcommand.
    return args::Command{.name = name, .about = texts.about, .long_about = texts.long_about};
}

// A command that only groups others: it needs one of them, and shows its
// help when given nothing at all.
args::Command parent(std::string_view name, const help_texts::About& texts) {
    args::Command result = command(name, texts);
    result.subcommand_required = true;
    result.help_when_bare = true;
    return result;
}

// The arguments go after any the command already has, so nested helpers fix the order in which
// arguments appear.
args::Command with(args::Command command, std::initializer_list<Arg> args) {
    command.args.insert(command.args.end(), args);
    return command;
}

Arg positional(std::string_view id, std::string_view value_name, std::string_view help) {
    // Required and without a long name; a positional that may be left out, such as TARGET, is
    // built separately.
    return Arg{.id = id, .value_name = value_name, .help = help, .required = true};
}

Arg hyphen_positional(std::string_view id, std::string_view value_name, std::string_view help) {
    // Allowing a leading hyphen lets values such as "-1" or "- item" through; a value spelled
    // exactly like an option still needs `--`, as the help lines say.
    Arg arg = positional(id, value_name, help);
    arg.allow_hyphen = true;
    return arg;
}

// A KEY value of `config`: the key's name and its help line.
args::PossibleValue describe_config_key(ConfigKey key) {
    struct KeyHelp {
        ConfigKey key;
        std::string_view help;
    };
    // One row per ConfigKey; the array size comes from all_config_keys, so a missing row would be
    // value-initialised rather than fail to compile without the check below.
    static constexpr std::array<KeyHelp, all_config_keys.size()> help_lines = {{
        {ConfigKey::DefaultNotebook, "Notebook used when a command is not given an explicit notebook"},
        {ConfigKey::Editor, "Command that opens files, for example `vim` or `code --wait`"},
        {ConfigKey::DailyFolder, "Folder inside the notebook that holds daily notes"},
        {ConfigKey::DailyDateFormat, "Date format for daily note file names, for example `%Y-%m-%d`"},
        {ConfigKey::DailyTemplate, "Notebook-relative path of the note that seeds a new daily note"},
        {ConfigKey::Stamp, "Whether writes stamp created/updated properties: true or false"},
        {ConfigKey::StampCreatedKey, "Property name for the created stamp"},
        {ConfigKey::StampUpdatedKey, "Property name for the updated stamp"},
        {ConfigKey::StampFormat, "Timestamp format for stamp values, for example `%Y-%m-%dT%H:%M:%S`"},
        {ConfigKey::StampExclude, "Comma-separated notebook-relative paths that are never stamped"},
        {ConfigKey::BulletIndent, "Indent unit for entries nested under a childless bullet: tab or spaces"},
    }};
    static_assert(one_row_per_key(help_lines), "one help line per key, in key order");
    // Indexing by the key's numeric value relies on row i describing key i, the condition the
    // static_assert states.
    return {config_key_name(key), help_lines[static_cast<std::size_t>(key)].help};
}

Arg config_key(std::string_view help) {
    Arg arg = positional("key", "KEY", help);
    // Every key is offered as a possible value, in the order of all_config_keys, each with its
    // help line.
    for (const ConfigKey key : all_config_keys) arg.possible_values.push_back(describe_config_key(key));
    return arg;
}

Arg repeatable_option(std::string_view id, std::string_view long_name, std::string_view value_name,
                      std::string_view help) {
    // Optional and repeatable, so the decoded vector holds the values in the order given; hyphens
    // are allowed because headings and bullet text may start with one.
    return Arg{.id = id,
               .long_name = long_name,
               .value_name = value_name,
               .help = help,
               .repeatable = true,
               .allow_hyphen = true};
}

Arg match_option(std::string_view value_name, std::string_view help) {
    // The id "matched" is the name of the MatchArgs field it fills; unlike the other options this
    // one is required.
    return Arg{.id = "matched",
               .long_name = "match",
               .value_name = value_name,
               .help = help,
               .required = true,
               .allow_hyphen = true};
}

Arg target_positional() {
    // Not required: a note command given none of TARGET, --name and --date works on today's daily
    // note.
    return Arg{.id = "target",
               .value_name = "TARGET",
               .help = "The note, as a relative path inside the notebook",
               .type = ValueType::Path};
}

Arg date_option() {
    return Arg{.id = "date",
               .long_name = "date",
               .value_name = "WHEN",
               .help = "A daily note: today, yesterday, tomorrow, or YYYY-MM-DD"};
}

args::Command add_target_args(args::Command command) {
    command.args.push_back(target_positional());
    command.args.push_back(Arg{.id = "name",
                               .long_name = "name",
                               .value_name = "NAME",
                               .help = "The note, by name, resolved the way a wikilink is"});
    command.args.push_back(date_option());
    // The group ties the three ids together under the name of the TargetArgs record, which allows
    // at most one of them.
    command.groups.push_back({"TargetArgs", {"target", "name", "date"}});
    return command;
}

Arg notebook_option(std::string_view help) {
    return Arg{.id = "notebook",
               .long_name = "notebook",
               .value_name = "DIR",
               .help = help,
               .type = ValueType::Path};
}

args::Command add_notebook_arg(args::Command command) {
    // The same id "notebook" as the config variant below; only the help line differs, since here
    // it picks the notebook worked on rather than the config file changed.
    command.args.push_back(notebook_option("Notebook to use, overriding the configured default"));
    return command;
}

args::Command add_config_notebook_arg(args::Command command) {
    command.args.push_back(notebook_option("Notebook whose config to target, instead of the base config"));
    return command;
}

// A note command: its own arguments, then the target group, then --notebook.
args::Command note_command(std::string_view name, const help_texts::About& texts,
                           std::initializer_list<Arg> own) {
    // Built inside out, so the command's own arguments come first, then TARGET, --name and --date,
    // then --notebook.
    return add_notebook_arg(add_target_args(with(command(name, texts), own)));
}

// remove, check and uncheck differ only in what their help lines call the
// matched block.
args::Command match_command(std::string_view name, const help_texts::About& texts, Arg match,
                            std::string_view under_help, std::string_view under_bullet_help) {
    // The ids "under" and "under_bullet" are the names of the PlaceArgs fields they fill, as
    // append's options are.
    return note_command(name, texts,
                        {std::move(match), repeatable_option("under", "under", "HEADING", under_help),
                         repeatable_option("under_bullet", "under-bullet", "BULLET", under_bullet_help)});
}

args::Command config_command() {
    args::Command config = parent("config", help_texts::config);
    // Each config subcommand takes the config variant of --notebook and none of the target
    // arguments, matching ConfigNotebookArg in the decoded records.
    config.subcommands = commands(add_config_notebook_arg(command("path", help_texts::config_path)),
                                  add_config_notebook_arg(command("open", help_texts::config_open)),
                                  add_config_notebook_arg(with(command("get", help_texts::config_get),
                                                               {config_key("Setting to print")})),
                                  add_config_notebook_arg(with(command("set", help_texts::config_set),
                                                               {config_key("Setting to change"),
                                                                positional("value", "VALUE", "New value")})),
                                  add_config_notebook_arg(with(command("unset", help_texts::config_unset),
                                                               {config_key("Setting to remove")})));
    return config;
}

args::Command frontmatter_command() {
    args::Command frontmatter = parent("frontmatter", help_texts::frontmatter);
    // Every frontmatter subcommand is a note command, so each takes the target group and
    // --notebook, as each FrontmatterCommand record holds TargetArgs and NotebookArg.
    frontmatter.subcommands = commands(
        note_command("get", help_texts::frontmatter_get, {positional("key", "KEY", "Property to read")}),
        note_command(
            "set", help_texts::frontmatter_set,
            {positional("key", "KEY", "Property to change"),
             hyphen_positional("value", "VALUE",
                               "New value. A value spelled exactly like an option of this command needs "
                               "a `--` separator first")}),
        note_command("unset", help_texts::frontmatter_unset,
                     {positional("key", "KEY", "Property to remove")}),
        note_command("add", help_texts::frontmatter_add,
                     {positional("key", "KEY", "List property to extend"),
                      hyphen_positional("item", "ITEM",
                                        "Item to add. An item spelled exactly like an option of this command "
                                        "needs a `--` separator first")}),
        note_command(
            "remove", help_texts::frontmatter_remove,
            {positional("key", "KEY", "List property to shorten"),
             hyphen_positional("item", "ITEM",
                               "Item to remove. An item spelled exactly like an option of this command "
                               "needs a `--` separator first")}));
    return frontmatter;
}

args::Command new_command() {
    // Not a note command: new has no --name, so it gets TARGET and --date alone, grouped under the
    // NewTargetArgs name.
    args::Command result = command("new", help_texts::new_note);
    result.args.push_back(target_positional());
    result.args.push_back(date_option());
    result.groups.push_back({"NewTargetArgs", {"target", "date"}});
    return add_notebook_arg(std::move(result));
}

// Shared by check and uncheck, whose help lines call the matched block a task; remove passes its
// own texts speaking of a bullet.
constexpr std::string_view task_under_help =
    "Heading whose section holds the task, a prefix of the heading as written, its `#` marks excluded. "
    "Exactly one heading must match. Repeat to descend: each later heading is found inside the previous "
    "one's section";
constexpr std::string_view task_under_bullet_help =
    "Bullet whose thread holds the task, a prefix of its first line past its marker. Exactly one bullet must "
    "match. Repeat to descend a thread; with `--under`, the first bullet is found inside that section";

args::Command add_subcommands(args::Command root) {
    // The subcommands follow the order of the alternatives of Command::value, which that variant's
    // comment calls the help order.
    root.subcommands = commands(
        config_command(), note_command("path", help_texts::path, {}),
        note_command("read", help_texts::read, {}), add_notebook_arg(command("list", help_texts::list)),
        add_notebook_arg(with(command("search", help_texts::search),
                              {hyphen_positional("query", "QUERY",
                                                 "Text to find. Text spelled exactly like an option of this "
                                                 "command needs a `--` separator first")})),
        note_command("open", help_texts::open, {}), new_command(),
        note_command("append", help_texts::append,
                     {hyphen_positional(
                          "text", "TEXT",
                          "Text to append, verbatim. Text spelled exactly like an option of this command "
                          "needs a `--` separator first"),
                      repeatable_option(
                          "under", "under", "HEADING",
                          "Heading whose section receives the text, a prefix of the heading as written, its "
                          "`#` marks excluded. Exactly one heading must match. Repeat to descend: each later "
                          "heading is found inside the previous one's section"),
                      repeatable_option(
                          "under_bullet", "under-bullet", "BULLET",
                          "Bullet the text is nested under, a prefix of the bullet's first line past its "
                          "marker. Exactly one bullet must match. Repeat to descend a thread; with "
                          "`--under`, the first bullet is found inside that section")}),
        match_command(
            "remove", help_texts::remove,
            match_option("BULLET",
                         "Bullet to remove, a prefix of its first line past its marker. "
                         "Exactly one bullet must match"),
            "Heading whose section holds the bullet, a prefix of the heading as written, its `#` marks "
            "excluded. Exactly one heading must match. Repeat to descend: each later heading is found "
            "inside the previous one's section",
            "Bullet whose thread holds the removed bullet, a prefix of its first line past its marker. "
            "Exactly one bullet must match. Repeat to descend a thread; with `--under`, the first "
            "bullet is found inside that section"),
        match_command("check", help_texts::check,
                      match_option("TASK",
                                   "Task to check, a prefix of its text past the box. Exactly one task "
                                   "must match"),
                      task_under_help, task_under_bullet_help),
        match_command("uncheck", help_texts::uncheck,
                      match_option("TASK",
                                   "Task to uncheck, a prefix of its text past the box. Exactly one task "
                                   "must match"),
                      task_under_help, task_under_bullet_help),
        frontmatter_command());
    return root;
}

}  // namespace

args::Command build_cli() {
    // A parent command, so a bare "plonte" shows help and any other use needs a subcommand.
    args::Command root = parent("plonte", help_texts::plonte);
    // Setting the version string here makes the root command carry program_version.
    root.version = program_version;
    return add_subcommands(std::move(root));
}

}  // namespace plonte
