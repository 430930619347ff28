// The texts of a stop: help pages, usage lines, the version line and usage
// errors, with optional terminal styles.
#include <algorithm>

#include "args/internal.hpp"
#include "text/text.hpp"

namespace plonte::args {
namespace {

// The same text labels the help subcommand in a command's listing and heads the page that
// help-of-help prints, so the two always read alike.
constexpr std::string_view help_command_about = "Print this message or the help of the given subcommand(s)";

struct Style {
    // When off, every wrapper returns its text unchanged, so output without colour holds no escape
    // bytes at all.
    bool on;
    std::string wrap(std::string_view codes, std::string_view text) const {
        if (!on) return std::string(text);
        // Each styled piece is closed with a reset so that its style does not run on into the text
        // after it.
        return std::string(codes) + std::string(text) + "\x1b[0m";
    }
    std::string header(std::string_view text) const { return wrap("\x1b[1m\x1b[4m", text); }
    std::string literal(std::string_view text) const { return wrap("\x1b[1m", text); }
    std::string error(std::string_view text) const { return wrap("\x1b[1m\x1b[31m", text); }
    std::string tip(std::string_view text) const { return wrap("\x1b[1m\x1b[32m", text); }
};

// One row of a listing: what is named on the left and the help on the right.
struct Row {
    // Its size sets the column the help lines up to; option labels carry four leading spaces of
    // their own.
    std::string label;
    // A view: the rows built here point only at a command's strings or at string literals.
    std::string_view help;
    // Null when the argument has no possible values; when set, the row also lists them.
    const std::vector<PossibleValue>* values = nullptr;
};

// Root first, single spaces between: a path app, remote, add gives "app remote add"; an empty path
// gives an empty string.
std::string command_path(const std::vector<const Command*>& path) {
    std::string text;
    for (const Command* command : path) text += (text.empty() ? "" : " ") + std::string(command->name);
    return text;
}

// The path must not be empty. The parts come in a fixed order: "[OPTIONS]" once for any optional
// non-positional argument, then each required option's label, then the positionals in declaration
// order, then "<COMMAND>" when there are subcommands.
std::string usage_line(const std::vector<const Command*>& path, const Style& style) {
    const Command& command = *path.back();
    std::string line = style.literal(command_path(path));
    const bool has_optional_option =
        std::ranges::any_of(command.args, [](const Arg& arg) { return !arg.positional() && !arg.required; });
    if (has_optional_option) line += " [OPTIONS]";
    for (const Arg& arg : command.args)
        if (!arg.positional() && arg.required) line += " " + arg_label(arg);
    for (const Arg& arg : command.args)
        if (arg.positional()) line += " " + arg_label(arg);
    if (!command.subcommands.empty()) line += " <COMMAND>";
    return style.header("Usage:") + " " + line + "\n";
}

// Whether the long help shows more than the short one.
bool has_long_help(const Command& command) {
    // Only the long form prints a long about text or a help line per possible value, so either one
    // makes the two forms differ.
    if (!command.long_about.empty()) return true;
    return std::ranges::any_of(command.args, [](const Arg& arg) {
        return std::ranges::any_of(arg.possible_values,
                                   [](const PossibleValue& p) { return !p.help.empty(); });
    });
}

// The width must be at least every label's size, which the callers ensure through widest or a
// fixed value matching the label.
void append_rows(std::string& out, std::string_view title, const std::vector<Row>& rows, std::size_t width,
                 bool long_form, const Style& style) {
    // An empty list prints nothing, not even its title.
    if (rows.empty()) return;
    out += "\n" + style.header(title) + "\n";
    bool first = true;
    for (const Row& row : rows) {
        if (long_form) {
            // Long form puts a blank line between rows and the help on its own line, indented ten
            // columns.
            if (!first) out += "\n";
            out += "  " + style.literal(row.label) + "\n";
            if (!row.help.empty()) out += "          " + std::string(row.help) + "\n";
            if (row.values) {
                out += "\n          Possible values:\n";
                for (const PossibleValue& value : *row.values) {
                    out += "          - " + style.literal(value.name);
                    if (!value.help.empty()) out += ": " + std::string(value.help);
                    out += "\n";
                }
            }
        } else {
            out += "  " + style.literal(row.label);
            // Pads to width + 2, so each help starts at column width + 4; padding is added only
            // when something follows, leaving no trailing spaces.
            if (!row.help.empty() || row.values) out += std::string(width - row.label.size() + 2, ' ');
            out += std::string(row.help);
            if (row.values) {
                std::string names;
                for (const PossibleValue& value : *row.values)
                    names += (names.empty() ? "" : ", ") + std::string(value.name);
                // No extra space when the help is empty, since the padding already stands before
                // it.
                out += (row.help.empty() ? "" : " ") + std::string("[possible values: ") + names + "]";
            }
            out += "\n";
        }
        first = false;
    }
}

// Zero for an empty list.
std::size_t widest(const std::vector<Row>& rows) {
    std::size_t width = 0;
    for (const Row& row : rows) width = std::max(width, row.label.size());
    return width;
}

std::string help_page(const std::vector<const Command*>& path, bool long_form, const Style& style) {
    const Command& command = *path.back();
    // The long form falls back to the short about text when there is no long one.
    const std::string_view text =
        long_form && !command.long_about.empty() ? command.long_about : command.about;
    std::string out;
    if (!text.empty()) out += std::string(text) + "\n\n";
    out += usage_line(path, style);

    std::vector<Row> commands;
    for (const Command& sub : command.subcommands) commands.push_back({std::string(sub.name), sub.about});
    // The built-in help entry comes last and only where there are subcommands to ask about.
    if (!command.subcommands.empty()) commands.push_back({"help", help_command_about});

    std::vector<Row> arguments, options;
    for (const Arg& arg : command.args) {
        const auto* values = arg.possible_values.empty() ? nullptr : &arg.possible_values;
        if (arg.positional()) arguments.push_back({arg_label(arg), arg.help, values});
        else options.push_back({"    " + arg_label(arg), arg.help, values});
    }
    const bool more = has_long_help(command);
    // When the other form shows more, the text names the flag that reaches it.
    options.push_back({"-h, --help", more ? (long_form ? "Print help (see a summary with '-h')"
                                                       : "Print help (see more with '--help')")
                                          : "Print help"});
    if (!command.version.empty()) options.push_back({"-V, --version", "Print version"});

    // Arguments and options share one column so their helps line up; commands are measured on
    // their own.
    const std::size_t width = std::max(widest(arguments), widest(options));
    // Command listings always take the short form, even on a long help page.
    append_rows(out, "Commands:", commands, widest(commands), false, style);
    append_rows(out, "Arguments:", arguments, width, long_form, style);
    append_rows(out, "Options:", options, width, long_form, style);
    return out;
}

std::string help_of_help_page(const std::vector<const Command*>& path, const Style& style) {
    std::string out = std::string(help_command_about) + "\n\n";
    out += style.header("Usage:") + " " + style.literal(command_path(path) + " help") + " [COMMAND]...\n";
    // Width 12 is the size of "[COMMAND]...", so the help follows after two spaces of padding.
    append_rows(out, "Arguments:", {{"[COMMAND]...", "Print help for the subcommand(s)"}}, 12, false, style);
    return out;
}

// The lines of an error may hold what the command line held; the parser
// quotes it safely, and this keeps any other way in (a caller's own message)
// from reaching the terminal as a control or a line of its own.
std::string error_text(const Stop& stop, const Style& style) {
    const auto safe = [](std::string_view line) { return terminal_safe(line, false); };
    std::string out = style.error("error:") + " " + safe(stop.message) + "\n";
    for (const std::string& line : stop.context) out += safe(line) + "\n";
    if (!stop.tips.empty()) {
        out += "\n";
        for (const std::string& tip : stop.tips) out += "  " + style.tip("tip:") + " " + safe(tip) + "\n";
    }
    // The usage line needs a non-empty path, like the help pages.
    out += "\n" + usage_line(stop.path, style);
    out += "\nFor more information, try '" + style.literal("--help") + "'.\n";
    return out;
}

}  // namespace

std::string render(const Stop& stop, bool color) {
    const Style style{color};
    switch (stop.kind) {
        case Stop::Kind::ShortHelp:
        // Both kinds give the same short page.
        case Stop::Kind::BareHelp: return help_page(stop.path, false, style);
        case Stop::Kind::LongHelp:
            return stop.help_of_help ? help_of_help_page(stop.path, style)
                                     : help_page(stop.path, true, style);
        case Stop::Kind::Version:
            return std::string(stop.path.back()->name) + " " + std::string(stop.path.back()->version) + "\n";
        case Stop::Kind::UsageError: return error_text(stop, style);
    }
    // Reached only for a kind outside the listed cases; gives an empty text.
    return {};
}

}  // namespace plonte::args
