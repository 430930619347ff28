// Turning a successful parse into the command record, and the errors of a
// parse result that the definition should have ruled out.
#include "base/base.hpp"
#include "main/cli/cli.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

using args::Matches;
using args::ValueType;

template <class T>
using Decoded = std::expected<T, DecodeError>;

std::optional<std::string> path_value(Matches& m, std::string_view id) {
    return m.take_one(id, ValueType::Path);
}
std::optional<std::string> text_value(Matches& m, std::string_view id) {
    return m.take_one(id, ValueType::Text);
}

// Turns an absent value into a MissingArgument error carrying the id, so required_text(m, "query")
// with no query gives an error whose message ends in ": query"; a present value is moved out of
// the optional.
Decoded<std::string> required_text(Matches& m, std::string_view id) {
    auto value = text_value(m, id);
    if (!value) return std::unexpected(DecodeError{DecodeError::Kind::MissingArgument, std::string(id)});
    return std::move(*value);
}

// A missing "key" comes back as the MissingArgument from required_text, while a name that
// config_key_from_name rejects stops the program through internal_error rather than becoming a
// DecodeError, because the definition offers only known key names as KEY values.
Decoded<ConfigKey> required_key(Matches& m) {
    auto name = required_text(m, "key");
    if (!name) return std::unexpected(std::move(name.error()));
    const auto key = config_key_from_name(*name);
    if (!key) internal_error("the parser accepted an unknown settings key");
    return *key;
}

// The chosen subcommand's name and values.
Decoded<std::pair<std::string, Matches*>> chosen(Matches& m) {
    // Both the name and the nested matches must be present; if either is missing the result is
    // MissingSubcommand with an empty name. The returned pointer points into m, so m must outlive
    // every use of it.
    if (m.subcommand_name.empty() || !m.subcommand)
        return std::unexpected(DecodeError{DecodeError::Kind::MissingSubcommand, {}});
    return std::pair{m.subcommand_name, m.subcommand.get()};
}

DecodeError invalid(std::string name) {
    return DecodeError{DecodeError::Kind::InvalidSubcommand, std::move(name)};
}

TargetArgs read_target_args(Matches& m) {
    return TargetArgs{path_value(m, "target"), text_value(m, "name"), text_value(m, "date")};
}

NotebookArg read_notebook_arg(Matches& m) { return NotebookArg{path_value(m, "notebook")}; }

ConfigNotebookArg read_config_notebook_arg(Matches& m) { return {path_value(m, "notebook")}; }

// The key is read before the value, so `config set` with neither given reports the missing key.
// Each arm also reads the notebook option from the nested matches, never from parent.
Decoded<ConfigCommand> decode_config(Matches& parent) {
    auto sub = chosen(parent);
    if (!sub) return std::unexpected(std::move(sub.error()));
    auto& [name, m] = *sub;
    if (name == "path") return ConfigCommand{ConfigCommand::Path{read_config_notebook_arg(*m)}};
    if (name == "open") return ConfigCommand{ConfigCommand::Open{read_config_notebook_arg(*m)}};
    // `get` and `unset` share the key step and differ only in the alternative they build.
    if (name == "get" || name == "unset") {
        auto key = required_key(*m);
        if (!key) return std::unexpected(std::move(key.error()));
        if (name == "get") return ConfigCommand{ConfigCommand::Get{*key, read_config_notebook_arg(*m)}};
        return ConfigCommand{ConfigCommand::Unset{*key, read_config_notebook_arg(*m)}};
    }
    if (name == "set") {
        auto key = required_key(*m);
        if (!key) return std::unexpected(std::move(key.error()));
        auto value = required_text(*m, "value");
        if (!value) return std::unexpected(std::move(value.error()));
        return ConfigCommand{ConfigCommand::Set{*key, std::move(*value), read_config_notebook_arg(*m)}};
    }
    // A name outside the five known ones becomes InvalidSubcommand carrying that name.
    return std::unexpected(invalid(name));
}

Decoded<FrontmatterCommand> decode_frontmatter(Matches& parent) {
    auto sub = chosen(parent);
    if (!sub) return std::unexpected(std::move(sub.error()));
    auto& [name, m] = *sub;
    // The name is checked before the key is read, so an unknown subcommand reports
    // InvalidSubcommand instead of a missing key.
    const bool known = name == "get" || name == "set" || name == "unset" || name == "add" || name == "remove";
    if (!known) return std::unexpected(invalid(name));
    auto key = required_text(*m, "key");
    if (!key) return std::unexpected(std::move(key.error()));
    if (name == "get")
        return FrontmatterCommand{
            FrontmatterCommand::Get{std::move(*key), read_target_args(*m), read_notebook_arg(*m)}};
    if (name == "unset")
        return FrontmatterCommand{
            FrontmatterCommand::Unset{std::move(*key), read_target_args(*m), read_notebook_arg(*m)}};
    // Only set, add and remove reach this point: set needs "value", and add and remove need
    // "item".
    auto second = required_text(*m, name == "set" ? "value" : "item");
    if (!second) return std::unexpected(std::move(second.error()));
    if (name == "set")
        return FrontmatterCommand{FrontmatterCommand::Set{std::move(*key), std::move(*second),
                                                          read_target_args(*m), read_notebook_arg(*m)}};
    if (name == "add")
        return FrontmatterCommand{FrontmatterCommand::Add{std::move(*key), std::move(*second),
                                                          read_target_args(*m), read_notebook_arg(*m)}};
    // Reached only for `remove`, since the known-name check already passed and every other name
    // returned above.
    return FrontmatterCommand{FrontmatterCommand::Remove{std::move(*key), std::move(*second),
                                                         read_target_args(*m), read_notebook_arg(*m)}};
}

// The two scope lists come from take_all, so they hold every value given, in whatever order
// take_all returns them.
PlaceArgs read_place_args(Matches& m) {
    PlaceArgs place;
    place.under = m.take_all("under", ValueType::Text);
    place.under_bullet = m.take_all("under_bullet", ValueType::Text);
    place.target_args = read_target_args(m);
    place.notebook_arg = read_notebook_arg(m);
    return place;
}

// The inner braces build T's first member from the place arguments and the matched text; a missing
// "matched" becomes MissingArgument before any place argument is read.
template <class T>
Decoded<T> decode_match(Matches& m) {
    auto matched = required_text(m, "matched");
    if (!matched) return std::unexpected(std::move(matched.error()));
    return T{{read_place_args(m), std::move(*matched)}};
}

// Lifts a subcommand's result into a Command and passes any error through unchanged, so remove,
// check and uncheck each fit on one line below.
template <class T>
Decoded<Command> wrap(Decoded<T> decoded) {
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return Command{std::move(*decoded)};
}

Decoded<Command> decode_command(const std::string& name, Matches& m) {
    if (name == "config") {
        auto config = decode_config(m);
        if (!config) return std::unexpected(std::move(config.error()));
        return Command{Command::Config{std::move(*config)}};
    }
    if (name == "path") return Command{Command::Path{read_target_args(m), read_notebook_arg(m)}};
    if (name == "read") return Command{Command::Read{read_target_args(m), read_notebook_arg(m)}};
    if (name == "list") return Command{Command::List{read_notebook_arg(m)}};
    if (name == "search") {
        auto query = required_text(m, "query");
        if (!query) return std::unexpected(std::move(query.error()));
        return Command{Command::Search{std::move(*query), read_notebook_arg(m)}};
    }
    if (name == "open") return Command{Command::Open{read_target_args(m), read_notebook_arg(m)}};
    // Unlike the other target commands, `new` reads only "target" and "date" into NewTargetArgs
    // and never a "name".
    if (name == "new")
        return Command{Command::New{NewTargetArgs{path_value(m, "target"), text_value(m, "date")},
                                    read_notebook_arg(m)}};
    if (name == "append") {
        auto text = required_text(m, "text");
        if (!text) return std::unexpected(std::move(text.error()));
        return Command{Command::Append{read_place_args(m), std::move(*text)}};
    }
    if (name == "remove") return wrap(decode_match<Command::Remove>(m));
    if (name == "check") return wrap(decode_match<Command::Check>(m));
    if (name == "uncheck") return wrap(decode_match<Command::Uncheck>(m));
    if (name == "frontmatter") {
        auto frontmatter = decode_frontmatter(m);
        if (!frontmatter) return std::unexpected(std::move(frontmatter.error()));
        return Command{Command::Frontmatter{std::move(*frontmatter)}};
    }
    // Any top-level name not listed above becomes InvalidSubcommand.
    return std::unexpected(invalid(name));
}

}  // namespace

// Builds the text from kind and name; for InvalidSubcommand with name "foo" it yields "the
// subcommand 'foo' wasn't recognized".
std::string DecodeError::message() const {
    switch (kind) {
        case Kind::MissingSubcommand: return "a subcommand is required but one was not provided";
        case Kind::InvalidSubcommand: return "the subcommand '" + name + "' wasn't recognized";
        case Kind::MissingArgument: return "the following required argument was not provided: " + name;
    }
    // Reached only when kind holds a value outside the three enumerators.
    return {};
}

// The matches are taken by value, and sub->second points into this local copy, so the command has
// to be decoded before the function returns.
std::expected<Cli, DecodeError> decode_cli(Matches matches) {
    auto sub = chosen(matches);
    if (!sub) return std::unexpected(std::move(sub.error()));
    auto command = decode_command(sub->first, *sub->second);
    if (!command) return std::unexpected(std::move(command.error()));
    return Cli{std::move(*command)};
}

}  // namespace plonte
