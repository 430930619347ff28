// Parsing the process arguments against a command tree: options and their
// values, positionals, subcommands, the help subcommand, and the checks that
// follow (argument groups, required arguments, a required subcommand).
#include <algorithm>

#include "args/internal.hpp"
#include "base/base.hpp"
#include "text/text.hpp"

namespace plonte::args {
namespace {

using Path = std::vector<const Command*>;

// Tokens are anything the shell passed, controls and megabytes included.
std::string quoted(std::string_view token) { return message_text(token, "'"); }

// Builds the usage-error stop that `finish` sends to standard error with status 2; `help_of_help`
// is always false here.
Stop error(const Path& path, std::string message, std::vector<std::string> context = {},
           std::vector<std::string> tips = {}) {
    return Stop{Stop::Kind::UsageError, path, false, std::move(message), std::move(context), std::move(tips)};
}

// A lone "-" is too short to be an option and is read as a value; "--" passes this test, so `run`
// must catch the separator before calling it.
bool looks_like_option(std::string_view token) { return token.size() > 1 && token[0] == '-'; }

bool takes_version(const Command& command) { return !command.version.empty(); }

// Positionals are skipped because their long name is empty; a token such as "--=x" yields an empty
// name and would otherwise match the first positional.
const Arg* find_option(const Command& command, std::string_view name) {
    for (const Arg& arg : command.args)
        if (!arg.positional() && arg.long_name == name) return &arg;
    return nullptr;
}

const Command* find_subcommand(const Command& command, std::string_view name) {
    for (const Command& sub : command.subcommands)
        if (sub.name == name) return &sub;
    return nullptr;
}

// "help" is appended because the help subcommand is implicit; tips and the "[subcommands: ...]"
// list include it.
std::vector<std::string_view> subcommand_names(const Command& command) {
    std::vector<std::string_view> names;
    for (const Command& sub : command.subcommands) names.push_back(sub.name);
    names.push_back("help");
    return names;
}

// The long name of an option token ("--name=x" -> "name"), or empty.
std::string_view long_name_of(std::string_view token) {
    if (!token.starts_with("--")) return {};
    token.remove_prefix(2);
    return token.substr(0, token.find('='));
}

// True for every token this command would accept as an option: "-h", "--help", "-V"/"--version"
// when a version is declared, and any declared long option, with or without an attached value.
bool spelled_like_option(const Command& command, std::string_view token) {
    if (token == "-h" || (takes_version(command) && token == "-V")) return true;
    const std::string_view name = long_name_of(token);
    if (name.empty()) return false;
    return name == "help" || (takes_version(command) && name == "version") ||
           find_option(command, name) != nullptr;
}

// Returns an empty string when no candidate is similar enough, so callers add the tip only when it
// is non-empty.
std::string similar_tip(std::string_view what, std::string_view prefix, std::string_view given,
                        std::span<const std::string_view> candidates) {
    const auto best = most_similar(given, candidates);
    if (!best) return {};
    return "a similar " + std::string(what) + " exists: '" + std::string(prefix) + std::string(*best) + "'";
}

// `after_separator`: the token came after `--`, where even an option's own
// spelling is positional, so the tip is to move it, not to suggest itself.
Stop unexpected_argument(const Path& path, std::string_view token, bool positional_pending,
                         bool after_separator = false) {
    const Command& command = *path.back();
    std::vector<std::string> tips;
    if (after_separator && spelled_like_option(command, token)) {
        tips.push_back("to use " + quoted(token) + " as an option, put it before '--'");
    } else if (const std::string_view name = long_name_of(token); !name.empty()) {
        std::vector<std::string_view> names;
        for (const Arg& arg : command.args)
            if (!arg.positional()) names.push_back(arg.long_name);
        names.push_back("help");
        if (takes_version(command)) names.push_back("version");
        if (std::string tip = similar_tip("argument", "--", name, names); !tip.empty()) tips.push_back(tip);
    }
    // Only when a positional is still waiting can the token be moved behind "--" and taken as its
    // value.
    if (positional_pending && looks_like_option(token))
        tips.push_back("to pass " + quoted(token) + " as a value, use '-- " + message_text(token) + "'");
    return error(path, "unexpected argument " + quoted(token) + " found", {}, std::move(tips));
}

// Parses the tokens of one command level; on reaching a subcommand it hands the remaining tokens
// to a new LevelParser whose path extends this one, and the nested `Matches` hang off this
// level's.
class LevelParser {
public:
    // The path receives this command last; positionals are kept in declaration order, which is the
    // order they take values.
    LevelParser(const Command& command, Path path) : command_(command), path_(std::move(path)) {
        path_.push_back(&command);
        for (const Arg& arg : command.args)
            if (arg.positional()) positionals_.push_back(&arg);
    }

    std::expected<Matches, Stop> run(std::span<const std::string_view> tokens);

private:
    const Arg* pending_positional() const {
        return next_positional_ < positionals_.size() ? positionals_[next_positional_] : nullptr;
    }
    std::optional<Stop> option(std::span<const std::string_view> tokens, std::size_t& i);
    std::optional<Stop> add_value(const Arg& arg, std::string_view value);
    std::expected<Matches, Stop> help_subcommand(std::span<const std::string_view> rest) const;
    std::optional<Stop> check() const;
    void note_possible_misspelling(const Arg& positional, std::string_view token);
    std::unexpected<Stop> fail(Stop stop) const;

    const Command& command_;
    Path path_;
    Matches matches_;
    std::vector<const Arg*> positionals_;
    // Index of the positional the next value goes to; it stops advancing at a repeatable
    // positional, which then takes every remaining value.
    std::size_t next_positional_ = 0;
    // Set at most once by `note_possible_misspelling`, and added by `fail` to the usage error this
    // level returns.
    std::optional<std::string> misread_tip_;
};

std::expected<Matches, Stop> LevelParser::run(std::span<const std::string_view> tokens) {
    // Bare help applies only to an empty token list; a lone "--" already counts as arguments.
    if (tokens.empty() && command_.help_when_bare) return std::unexpected(Stop{Stop::Kind::BareHelp, path_});
    bool only_positional = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        // Only the first "--" is the separator; a later "--" reaches the positional handling as an
        // ordinary value.
        if (!only_positional && token == "--") {
            only_positional = true;
            continue;
        }
        if (!only_positional && looks_like_option(token)) {
            const Arg* pending = pending_positional();
            // A hyphen token goes to the pending positional only if that positional allows hyphens
            // and the token is not this command's own option spelling; otherwise it is parsed as
            // an option.
            if (!(pending && pending->allow_hyphen && !spelled_like_option(command_, token))) {
                if (auto stop = option(tokens, i)) return fail(std::move(*stop));
                continue;
            }
            note_possible_misspelling(*pending, token);
        }
        // A command with subcommands takes no positional values: every non-option token here names
        // a subcommand.
        if (!command_.subcommands.empty()) {
            if (only_positional) return fail(unexpected_argument(path_, token, false, true));
            // A command that declares its own subcommand named "help" gets that one instead of the
            // implicit help.
            if (token == "help" && !find_subcommand(command_, token))
                return help_subcommand(tokens.subspan(i + 1));
            const Command* sub = find_subcommand(command_, token);
            if (!sub) {
                const auto names = subcommand_names(command_);
                std::vector<std::string> tips;
                if (std::string tip = similar_tip("subcommand", "", token, names); !tip.empty())
                    tips.push_back(tip);
                return fail(error(path_, "unrecognized subcommand " + quoted(token), {}, std::move(tips)));
            }
            // All later tokens belong to the subcommand; its stop is passed up as is, without this
            // level's misread tip.
            auto sub_matches = LevelParser(*sub, path_).run(tokens.subspan(i + 1));
            if (!sub_matches) return std::unexpected(std::move(sub_matches.error()));
            matches_.subcommand_name = std::string(token);
            matches_.subcommand = std::make_unique<Matches>(std::move(*sub_matches));
            // The loop ends, but `check` below still runs for this level's own arguments.
            break;
        }
        const Arg* arg = pending_positional();
        if (!arg) return fail(unexpected_argument(path_, token, false, only_positional));
        if (auto stop = add_value(*arg, token)) return fail(std::move(*stop));
        if (!arg->repeatable) ++next_positional_;
    }
    if (auto stop = check()) return fail(std::move(*stop));
    return std::move(matches_);
}

// A misspelt option in front of a positional that takes hyphen values is
// read as that value; when the command line then fails, say so.
void LevelParser::note_possible_misspelling(const Arg& positional, std::string_view token) {
    // Only the first likely misspelling is remembered; later ones add no further tip.
    if (misread_tip_) return;
    const std::string_view name = long_name_of(token);
    if (name.empty()) return;
    std::vector<std::string_view> names;
    for (const Arg& arg : command_.args)
        if (!arg.positional()) names.push_back(arg.long_name);
    if (const auto best = most_similar(name, names))
        misread_tip_ = quoted(token) + " was taken as the value of '" + arg_label(positional) +
                       "'; a similar argument exists: '--" + std::string(*best) + "'";
}

std::unexpected<Stop> LevelParser::fail(Stop stop) const {
    // Help and version stops are returned unchanged; only usage errors carry the tip.
    if (misread_tip_ && stop.kind == Stop::Kind::UsageError) stop.tips.push_back(*misread_tip_);
    return std::unexpected(std::move(stop));
}

std::optional<Stop> LevelParser::option(std::span<const std::string_view> tokens, std::size_t& i) {
    const std::string_view token = tokens[i];
    // Single-dash tokens have no long form: only "-h" and, with a version, "-V" are accepted.
    if (!token.starts_with("--")) {
        if (token == "-h") return Stop{Stop::Kind::ShortHelp, path_};
        if (token == "-V" && takes_version(command_)) return Stop{Stop::Kind::Version, path_};
        return unexpected_argument(path_, token, pending_positional() != nullptr);
    }
    const std::string_view name = long_name_of(token);
    const std::size_t equals = token.find('=');
    // "--opt=" attaches an empty value, which is stored like any other value.
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt : std::optional(token.substr(equals + 1));
    // Without a declared version, "--version" is looked up as an ordinary option below.
    if (name == "help" || (name == "version" && takes_version(command_))) {
        if (attached)
            return error(path_, "unexpected value " + quoted(*attached) + " for '--" + std::string(name) +
                                    "' found; no more were expected");
        return Stop{name == "help" ? Stop::Kind::LongHelp : Stop::Kind::Version, path_};
    }
    const Arg* arg = find_option(command_, name);
    if (!arg) return unexpected_argument(path_, token, pending_positional() != nullptr);
    if (attached) return add_value(*arg, *attached);
    const bool has_next = i + 1 < tokens.size();
    // Example: for "--name -x", "-x" becomes the value only if the option allows hyphens;
    // otherwise the error suggests "--name=-x".
    if (has_next && (arg->allow_hyphen || !looks_like_option(tokens[i + 1])))
        return add_value(*arg, tokens[++i]);
    std::vector<std::string> tips;
    if (has_next)
        tips.push_back("to pass " + quoted(tokens[i + 1]) + " as a value, use '--" + std::string(name) + "=" +
                       message_text(tokens[i + 1]) + "'");
    return error(path_, "a value is required for '" + arg_label(*arg) + "' but none was supplied", {},
                 std::move(tips));
}

// Checks run in order: UTF-8 for text values, then the possible values, then repetition; the first
// failure is returned.
std::optional<Stop> LevelParser::add_value(const Arg& arg, std::string_view value) {
    if (arg.type == ValueType::Text && !is_valid_utf8(value))
        return error(path_, "invalid UTF-8 was detected in the value of '" + arg_label(arg) + "'");
    if (!arg.possible_values.empty()) {
        const bool known =
            std::ranges::any_of(arg.possible_values, [&](const PossibleValue& p) { return p.name == value; });
        if (!known) {
            std::vector<std::string_view> names;
            std::string list;
            for (const PossibleValue& p : arg.possible_values) {
                names.push_back(p.name);
                list += (list.empty() ? "" : ", ") + std::string(p.name);
            }
            std::vector<std::string> tips;
            if (std::string tip = similar_tip("value", "", value, names); !tip.empty()) tips.push_back(tip);
            return error(path_, "invalid value " + quoted(value) + " for '" + arg_label(arg) + "'",
                         {"  [possible values: " + list + "]"}, std::move(tips));
        }
    }
    // The first value of an argument creates its entry, so entries keep the order in which
    // arguments were first given; later values are appended only for repeatable arguments.
    for (ArgValues& given : matches_.args) {
        if (given.id != arg.id) continue;
        if (!arg.repeatable)
            return error(path_, "the argument '" + arg_label(arg) + "' cannot be used multiple times");
        given.values.emplace_back(value);
        return std::nullopt;
    }
    matches_.args.push_back(ArgValues{arg.id, arg.type, {std::string(value)}});
    return std::nullopt;
}

// Walks the remaining tokens as a chain of subcommand names and always ends in a stop, never in
// values.
std::expected<Matches, Stop> LevelParser::help_subcommand(std::span<const std::string_view> rest) const {
    Path path = path_;
    for (const std::string_view token : rest) {
        const Command& current = *path.back();
        // `-h` asks for the page of the `help` being run, which belongs to
        // this level; a further `help` names the one of the command reached.
        const bool own_help = token == "-h" || token == "--help";
        const bool nested_help =
            token == "help" && !current.subcommands.empty() && !find_subcommand(current, token);
        if (!own_help && !nested_help && looks_like_option(token))
            return std::unexpected(unexpected_argument(path_, token, false));
        if (own_help || nested_help) {
            // Example: "prog help -h" shows the page of help at prog's level; "prog remote-like
            // help" chains use `path`, the command reached before the nested "help".
            Stop stop{Stop::Kind::LongHelp, own_help ? path_ : path};
            stop.help_of_help = true;
            return std::unexpected(std::move(stop));
        }
        const Command* sub = find_subcommand(current, token);
        if (!sub) {
            std::vector<std::string> tips;
            if (!current.subcommands.empty())
                if (std::string tip = similar_tip("subcommand", "", token, subcommand_names(current));
                    !tip.empty())
                    tips.push_back(tip);
            return std::unexpected(
                error(path, "unrecognized subcommand " + quoted(token), {}, std::move(tips)));
        }
        path.push_back(sub);
    }
    // Example: "prog help add" gives the long help of the path [prog, add]; bare "prog help" gives
    // prog's own long help.
    return std::unexpected(Stop{Stop::Kind::LongHelp, path});
}

// Group conflicts are checked before required arguments, and those before a required subcommand;
// only the first failure is reported, and only for this level's own arguments.
std::optional<Stop> LevelParser::check() const {
    const auto given_at = [&](std::string_view id) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < matches_.args.size(); ++k)
            if (matches_.args[k].id == id) return k;
        return std::nullopt;
    };
    const auto arg_by_id = [&](std::string_view id) -> const Arg& {
        for (const Arg& arg : command_.args)
            if (arg.id == id) return arg;
        internal_error("argument group names an unknown argument");
    };
    for (const Group& group : command_.groups) {
        std::vector<std::pair<std::size_t, std::string_view>> present;
        for (const std::string_view id : group.members)
            if (const auto at = given_at(id)) present.emplace_back(*at, id);
        if (present.size() < 2) continue;
        // Sorting by position in `matches_.args` names the later argument as the one that cannot
        // be used with the earlier, e.g. "--b <B>" cannot be used with "--a <A>" when --a came
        // first.
        std::ranges::sort(present);
        return error(path_, "the argument '" + arg_label(arg_by_id(present[1].second)) +
                                "' cannot be used with '" + arg_label(arg_by_id(present[0].second)) + "'");
    }
    std::vector<std::string> missing;
    for (const Arg& arg : command_.args)
        if (arg.required && !given_at(arg.id)) missing.push_back("  " + arg_label(arg));
    if (!missing.empty())
        return error(path_, "the following required arguments were not provided:", std::move(missing));
    if (command_.subcommand_required && matches_.subcommand_name.empty()) {
        std::string list;
        for (const std::string_view name : subcommand_names(command_))
            list += (list.empty() ? "" : ", ") + std::string(name);
        std::string full_name;
        // The full command name joins the path names with spaces, root first.
        for (const Command* c : path_) full_name += (full_name.empty() ? "" : " ") + std::string(c->name);
        return error(path_, "'" + full_name + "' requires a subcommand but one was not provided",
                     {"  [subcommands: " + list + "]"});
    }
    return std::nullopt;
}

// Returns `args.end()` for an argument that was not given; a type mismatch is reported as an
// internal error.
std::vector<ArgValues>::iterator find_values(std::vector<ArgValues>& args, std::string_view id,
                                             ValueType type) {
    const auto it = std::ranges::find(args, id, &ArgValues::id);
    if (it != args.end() && it->type != type) internal_error("argument value asked for with the wrong type");
    return it;
}

}  // namespace

// Examples: "--out <FILE>" for an option, "<NAME>" for a required positional, "[NAME]" for an
// optional one, and "[FILE]..." for a repeatable optional positional; options never get "...".
std::string arg_label(const Arg& arg) {
    std::string label;
    if (!arg.positional())
        label = "--" + std::string(arg.long_name) + " <" + std::string(arg.value_name) + ">";
    else if (arg.required) label = "<" + std::string(arg.value_name) + ">";
    else label = "[" + std::string(arg.value_name) + "]";
    if (arg.positional() && arg.repeatable) label += "...";
    return label;
}

std::expected<Matches, Stop> parse(const Command& root, std::span<const std::string_view> argv) {
    // The first element is the program's name and is dropped; an empty argv is parsed as no
    // arguments.
    return LevelParser(root, {}).run(argv.empty() ? argv : argv.subspan(1));
}

// The error refers to the root alone, so it renders as a usage error of the top command.
Stop usage_error(const Command& root, std::string message) { return error({&root}, std::move(message)); }

// Absent arguments give nullopt; more than one value means the argument was declared repeatable
// but read as single, a program fault.
std::optional<std::string> Matches::take_one(std::string_view id, ValueType type) {
    const auto it = find_values(args, id, type);
    if (it == args.end() || it->values.empty()) return std::nullopt;
    if (it->values.size() != 1) internal_error("a single-valued argument holds several values");
    return std::move(it->values.front());
}

// The value vector is moved out of the entry, which stays in `args`.
std::vector<std::string> Matches::take_all(std::string_view id, ValueType type) {
    const auto it = find_values(args, id, type);
    if (it == args.end()) return {};
    return std::move(it->values);
}

}  // namespace plonte::args
