// The description texts of every command: the about line that -h and the
// command listings show, and the long about of --help (the about line, a
// full stop, an empty line and one paragraph; empty where a command has none).
#pragma once

#include <string_view>

namespace plonte::help_texts {

// Both fields view string literals with static storage, so an About can be copied freely and
// nothing owns or frees the text.
struct About {
    std::string_view about;
    std::string_view long_about;
};

// The rule that a missing target means today's daily note is stated here for the whole program and
// repeated in each command's own long about.
inline constexpr About plonte = {
    "CLI for a local markdown notebook",
    "CLI for a local markdown notebook.\n\n"
    "Commands that take a target work on one note; with no target, that note is today's daily note. "
    "A write that creates a daily note seeds it from the daily template when one is configured.",
};

inline constexpr About config = {"Work with plonte's configuration", ""};
inline constexpr About config_path = {"Print the path of the config file", ""};
// The order described matches run_config_open: the base settings file's `editor` value first, then
// editor_from_env.
inline constexpr About config_open = {
    "Open the config file in your editor",
    "Open the config file in your editor.\n\n"
    "The editor is the `editor` config key if set, otherwise the VISUAL or EDITOR environment variable.",
};
// The exit status described is the 1 that each print_config_* function returns when the setting
// has no value.
inline constexpr About config_get = {
    "Print a setting's value",
    "Print a setting's value.\n\n"
    "Exits with status 1 and no output when the setting is unset.",
};
inline constexpr About config_set = {"Change a setting", ""};
inline constexpr About config_unset = {"Remove a setting", ""};

// Unlike read, this command does not require the note to exist.
inline constexpr About path = {
    "Print the absolute path of a note",
    "Print the absolute path of a note.\n\n"
    "The note does not need to exist; the printed path is where it lives or would be created inside the "
    "notebook. With no target, the note is today's daily note.",
};
inline constexpr About read = {
    "Print a note's contents",
    "Print a note's contents.\n\n"
    "The contents print exactly as stored. A missing note is an error, so a missing note and an empty one "
    "can be told apart. With no target, the note is today's daily note.",
};
// The listing rules stated here (sorted, dotted names skipped, links not followed) are a promise
// to the user and have to hold wherever the listing is done.
inline constexpr About list = {
    "List every note in the notebook",
    "List every note in the notebook.\n\n"
    "Prints notebook-relative paths, one per line, sorted. Folders and files whose names start with a dot "
    "are skipped, and links are neither followed nor listed.",
};
// Like config_get and frontmatter_get, this uses exit status 1 with no output to mean nothing was
// found, not a failure report.
inline constexpr About search = {
    "Find notes by searching their contents",
    "Find notes by searching their contents.\n\n"
    "The match is case-insensitive; matching notes print as notebook-relative paths, one per line, sorted. "
    "Exits with status 1 and no output when nothing matches.",
};
// Repeats the editor choice of config_open and adds that a value naming no program counts as
// unset; edit both texts together when the choice changes.
inline constexpr About open = {
    "Open a note in an editor",
    "Open a note in an editor.\n\n"
    "The editor is the `editor` config key if set, otherwise the VISUAL or EDITOR environment variable; a "
    "value naming no program counts as unset. The note does not need to exist: nothing is created, and the "
    "editor decides what a missing file means. With no target, the note is today's daily note.",
};
// Named new_note because `new` is a C++ keyword and cannot be an identifier.
inline constexpr About new_note = {
    "Create a note",
    "Create a note.\n\n"
    "The note is created empty, parent folders included; a daily note starts from the daily template when "
    "one is configured. A note that already exists is left untouched, which is success. With no target, "
    "the note is today's daily note.",
};
// `--under` and `--under-bullet` correspond to the "under" and "under_bullet" lists that
// read_place_args collects.
inline constexpr About append = {
    "Append text to a note",
    "Append text to a note.\n\n"
    "The text is appended verbatim as its own line, so a bullet is whatever you type. It lands at the end "
    "of the note, or inside it with `--under` and `--under-bullet`: at the end of a heading's section, or "
    "nested at the end of a bullet's thread. The note is created if it does not exist, parent folders "
    "included, except that a note targeted by name must already exist, and a placed append fails rather "
    "than create a note its target cannot match. With no target, the note is today's daily note. Writes "
    "take the notebook's lock and replace the note atomically, so concurrent appends never lose an entry.",
};
// Its scope rules are described by pointing to append's, so a change to how append places an entry
// changes what this text means.
inline constexpr About remove = {
    "Remove a bullet from a note",
    "Remove a bullet from a note.\n\n"
    "The bullet is matched by `--match`, a prefix of its first line past its marker, inside the scope "
    "`--under` and `--under-bullet` name the way an appended entry's place is. Exactly one bullet must "
    "match. The cut takes every line of the bullet's own paragraph, so a bullet a formatter wrapped goes "
    "whole; a bullet holding child bullets or nested blocks is refused rather than taken with it. Nothing "
    "is created: a missing note has no bullet to match. With no target, the note is today's daily note. "
    "Writes take the notebook's lock and replace the note atomically.",
};
// Differs from uncheck only in the word "checked"; both commands go through decode_match and
// run_check_command, so keep the two texts in step.
inline constexpr About check = {
    "Check a task in a note",
    "Check a task in a note.\n\n"
    "A task is a bullet whose text starts with `[ ]` or `[x]`. The task is matched by `--match`, a prefix "
    "of its text past the box, so the same match works before and after checking, inside the scope "
    "`--under` and `--under-bullet` name. Exactly one task must match. A task that is already checked is "
    "left alone, which is success. Nothing is created: a missing note has no task to match. With no "
    "target, the note is today's daily note. Writes take the notebook's lock and replace the note "
    "atomically.",
};
// The mirror of check, differing only in "unchecked".
inline constexpr About uncheck = {
    "Uncheck a task in a note",
    "Uncheck a task in a note.\n\n"
    "A task is a bullet whose text starts with `[ ]` or `[x]`. The task is matched by `--match`, a prefix "
    "of its text past the box, so the same match works before and after checking, inside the scope "
    "`--under` and `--under-bullet` name. Exactly one task must match. A task that is already unchecked is "
    "left alone, which is success. Nothing is created: a missing note has no task to match. With no "
    "target, the note is today's daily note. Writes take the notebook's lock and replace the note "
    "atomically.",
};
// The lock rule here applies to all five frontmatter subcommands below, so their own texts leave
// it out.
inline constexpr About frontmatter = {
    "Work with a note's properties",
    "Work with a note's properties.\n\n"
    "Properties are the note's YAML frontmatter: `key: value` lines between `---` fences at the very start "
    "of the note. A value is text or a list of texts. Edits rewrite only the named property and take the "
    "notebook's lock, like every plonte write.",
};
// Exit status 1 covers both a missing note and a missing property, so a caller cannot tell these
// two cases apart.
inline constexpr About frontmatter_get = {
    "Print a property's value",
    "Print a property's value.\n\n"
    "A text value prints on one line, a list value one item per line. Exits with status 1 and no output "
    "when the note or the property does not exist. With no target, the note is today's daily note.",
};
inline constexpr About frontmatter_set = {
    "Set a property to a text value",
    "Set a property to a text value.\n\n"
    "Replaces the property's value whatever shape it held, and creates the note, its frontmatter block, "
    "and the property as needed.",
};
// Describes removing a property that does not exist as success, the same no-op rule that
// frontmatter_add and frontmatter_remove state.
inline constexpr About frontmatter_unset = {
    "Remove a property",
    "Remove a property.\n\n"
    "Removing the last property removes the frontmatter block too. A property that does not exist is "
    "already removed, which is success.",
};
// Unlike append, this creates a missing note without any exception for a note targeted by name.
inline constexpr About frontmatter_add = {
    "Add an item to a list property",
    "Add an item to a list property.\n\n"
    "Creates the note, its frontmatter block, and the property as needed. An item already in the list is "
    "already added, which is success.",
};
inline constexpr About frontmatter_remove = {
    "Remove an item from a list property",
    "Remove an item from a list property.\n\n"
    "An item or property that does not exist is already removed, which is success; removing the last item "
    "leaves an empty list.",
};

}  // namespace plonte::help_texts
