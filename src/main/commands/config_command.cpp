// `config`: path, open, get, set and unset, each on exactly one settings file
// (the per-user file, or a notebook's own file with --notebook). Nothing is
// layered here: `get` shows what that file itself holds.
#include <cerrno>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/base.hpp"
#include "base/overloaded.hpp"
#include "config/config.hpp"
#include "editor/editor.hpp"
#include "fs/fs.hpp"
#include "main/commands/commands.hpp"
#include "main/services/editor_choice.hpp"
#include "main/services/output.hpp"
#include "main/services/settings_loading.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Names the one settings file a `config` subcommand works on; in_notebook decides whether
// machine-scoped keys are refused, which loader reads the file, and where `open` looks for the
// editor.
struct TargetFile {
    std::string path;
    bool in_notebook;
};

// With no --notebook the per-user path comes from base_config_path_from_env, and
// no_config_dir_message reports that it cannot be found. With --notebook, the notebook is opened
// and check_notebook_config_file supplies its file. Every error is reduced to its message text for
// report_error_message.
std::expected<TargetFile, std::string> locate_target_file(std::optional<std::string> notebook) {
    if (!notebook) {
        auto path = base_config_path_from_env();
        if (!path) return std::unexpected(std::string(no_config_dir_message));
        return TargetFile{std::move(*path), false};
    }
    const auto opened = open_notebook(*notebook);
    if (!opened) return std::unexpected(opened.error().message());
    auto file = check_notebook_config_file(*opened);
    if (!file) return std::unexpected(file.error().message());
    return TargetFile{std::move(*file), true};
}

// For any key it yields "`<name>` is machine-scoped: a notebook config cannot hold it", where
// <name> comes from config_key_name.
std::string machine_scoped_message(ConfigKey key) {
    std::string message = "`";
    message += config_key_name(key);
    message += "` is machine-scoped: a notebook config cannot hold it";
    return message;
}

// ---- printers of `config get` ----------------------------------------------

int print_text_line(const std::optional<std::string>& text) {
    // An unset value prints nothing and returns 1; this is the exit status the `config get` help
    // text describes.
    if (!text) return 1;
    write_stdout(*text + "\n");
    return 0;
}

// Paths go through print_path_line, not raw text, so they print the way every other path the
// program prints does.
int print_config_path(const std::optional<std::string>& path) {
    if (!path) return 1;
    print_path_line(*path);
    return 0;
}

// Text and Format values print identically; the separate names only mirror the descriptor's forms.
int print_config_text(const std::optional<std::string>& text) { return print_text_line(text); }

int print_config_format(const std::optional<std::string>& format) { return print_text_line(format); }

// A flag prints as the literal word true or false, followed by a newline.
int print_config_bool(const std::optional<bool>& value) {
    if (!value) return 1;
    write_stdout(*value ? "true\n" : "false\n");
    return 0;
}

int print_config_bullet_indent(const std::optional<BulletIndent>& indent) {
    if (!indent) return 1;
    write_stdout(std::string(bullet_indent_name(*indent)) + "\n");
    return 0;
}

// The texts of a path's written components, lossily decoded.
std::vector<std::string> path_component_strings(std::string_view path) {
    std::vector<std::string> parts;
    // Each component is converted with display_lossy on its own, so bytes that are not valid UTF-8
    // cannot break the printed line.
    for (const std::string_view part : written_components(path)) parts.push_back(display_lossy(part));
    return parts;
}

// Puts the separator only between items, so {"a","b"} with "/" gives "a/b", and an empty vector
// gives "".
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

void append_slash_strings(std::vector<std::string>& out, const std::vector<std::string>& paths) {
    // Each path is rebuilt from its written components joined with "/", independent of how its
    // separators were spelled.
    for (const std::string& path : paths) out.push_back(join(path_component_strings(path), "/"));
}

std::vector<std::string> paths_to_slash_strings(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    append_slash_strings(out, paths);
    return out;
}

// Entries holding a comma are not quoted: the line is for reading, the file
// holds the exact list.
int print_config_path_list(const std::optional<std::vector<std::string>>& paths) {
    if (!paths) return 1;
    // An empty list prints only a newline and returns 0, so a set but empty list can be told apart
    // from an unset one, which returns 1.
    write_stdout(join(paths_to_slash_strings(*paths), ",") + "\n");
    return 0;
}

// The key's descriptor variant picks the printer, and each arm reads its Config field through the
// descriptor's pointer to member; NoOtherArm closes the visitor.
int print_config_value(const Config& config, ConfigKey key) {
    using Descriptor = ConfigKeyDescriptor;
    return std::visit(
        Overloaded{
            [&](const Descriptor::Flag& kind) { return print_config_bool(config.*kind.field); },
            [&](const Descriptor::PathList& kind) { return print_config_path_list(config.*kind.field); },
            [&](const Descriptor::Indent& kind) { return print_config_bullet_indent(config.*kind.field); },
            [&](const Descriptor::Text& kind) -> int {
                const auto& value = config.*kind.field;
                switch (kind.form) {
                    case Descriptor::Text::Form::Path: return print_config_path(value);
                    case Descriptor::Text::Form::Text: return print_config_text(value);
                    case Descriptor::Text::Form::Format: return print_config_format(value);
                }
                // Reached only when the form is a value outside the three enumerators.
                internal_error("unknown settings value form");
            },
            NoOtherArm<int>{},
        },
        config_key_descriptor(key).value);
}

// ---- subcommands ----------------------------------------------------------------

// Purely textual: links, ".." and missing folders all pass; the setter then
// checks that the result names a folder.
std::expected<std::string, std::string> make_absolute(std::string_view value) {
    // An empty value has no folder to resolve against, so it is rejected before getcwd is called.
    if (value.empty()) return std::unexpected(std::string("cannot make an empty path absolute"));
    std::string out;
    if (value.starts_with('/')) {
        // Exactly two leading slashes are kept as "//", because POSIX leaves their meaning to the
        // system, while three or more collapse to a single "/".
        out = value.starts_with("//") && !value.starts_with("///") ? "//" : "/";
    } else {
        // Starts with a 4096-byte buffer and doubles it each time getcwd fails with ERANGE; any
        // other errno ends the call with that error's text.
        std::string cwd(4096, '\0');
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) return std::unexpected(os_error_text(errno));
            cwd.resize(cwd.size() * 2);
        }
        // getcwd writes a NUL-terminated string, so the string is cut at the first NUL.
        cwd.resize(std::char_traits<char>::length(cwd.c_str()));
        out = std::move(cwd);
    }
    for_each_path_name(value, [&](std::string_view name) {
        // The separator is added only when out does not already end in '/', so the roots "/" and
        // "//" do not gain a doubled slash.
        if (out.back() != '/') out.push_back('/');
        out += name;
    });
    // A trailing slash on the input is kept on the result.
    if (value.ends_with('/') && out.back() != '/') out.push_back('/');
    return out;
}

int run_config_open(const TargetFile& target) {
    std::optional<std::string> editor;
    // A broken settings file must stay openable for repair, so here it only warns.
    const auto base_path = target.in_notebook ? base_config_path_from_env() : std::optional(target.path);
    // With a notebook target and no per-user config folder, the editor comes from the environment
    // alone.
    if (base_path) {
        auto base = load_base_config(*base_path);
        if (base) editor = std::move(base->editor);
        else report_error_message("ignoring invalid config: " + base.error().message());
    }
    if (!editor) editor = editor_from_env();
    // Parent folders are created first so that the editor can save a settings file that does not
    // exist yet.
    if (auto made = create_parent_dirs(target.path); !made)
        return report_error_message(made.error().message());
    if (auto ran = run_editor(target.path, editor); !ran) return report_error_message(ran.error().message());
    return 0;
}

// The machine-scoped refusal comes before loading, so it applies even when the notebook file is
// missing or broken; the loader then matches the kind of file.
int run_config_get(const TargetFile& target, ConfigKey key) {
    if (target.in_notebook && is_machine_scoped(key))
        return report_error_message(machine_scoped_message(key));
    auto config = target.in_notebook ? load_notebook_config(target.path) : load_base_config(target.path);
    if (!config) return report_error_message(config.error().message());
    return print_config_value(*config, key);
}

int run_config_set(const TargetFile& target, ConfigKey key, const std::string& value) {
    if (target.in_notebook && is_machine_scoped(key))
        return report_error_message(machine_scoped_message(key));
    std::expected<void, ConfigError> set;
    // Only the default notebook is resolved against the current folder first, so a relative value
    // such as "notes" is stored as an absolute path; every other key is passed to set_config_key
    // as typed.
    if (key == ConfigKey::DefaultNotebook) {
        auto absolute = make_absolute(value);
        if (!absolute)
            return report_error_message("invalid path " + message_text(value, "\"") + ": " +
                                        absolute.error());
        // A settings file holds UTF-8 only; a current folder with other bytes
        // cannot be stored.
        if (!is_valid_utf8(*absolute))
            return report_error_message("invalid path " + message_text(value, "\"") + ": " +
                                        message_text(*absolute) + " is not valid UTF-8");
        set = set_config_default_notebook(target.path, *absolute);
    } else {
        set = set_config_key(target.path, key, value);
    }
    if (!set) return report_error_message(set.error().message());
    return 0;
}

int run_config_unset(const TargetFile& target, ConfigKey key) {
    // No machine-scoped refusal: a notebook file that wrongly holds such a
    // key must be repairable.
    if (auto unset = unset_config_key(target.path, config_key_name(key)); !unset)
        return report_error_message(unset.error().message());
    return 0;
}

}  // namespace

// The generic lambda works because every ConfigCommand alternative carries notebook_arg; it
// returns a reference into command, which stays alive for the whole call.
int run_config_command(const ConfigCommand& command) {
    const auto& notebook = std::visit(
        [](const auto& sub) -> const auto& { return sub.notebook_arg.notebook; }, command.value);
    auto target = locate_target_file(notebook);
    if (!target) return report_error_message(target.error());
    return std::visit(
        Overloaded{
            [&](const ConfigCommand::Path&) {
                print_path_line(target->path);
                return 0;
            },
            [&](const ConfigCommand::Open&) { return run_config_open(*target); },
            [&](const ConfigCommand::Get& sub) { return run_config_get(*target, sub.key); },
            [&](const ConfigCommand::Set& sub) { return run_config_set(*target, sub.key, sub.value); },
            [&](const ConfigCommand::Unset& sub) { return run_config_unset(*target, sub.key); },
            NoOtherArm<int>{},
        },
        command.value);
}

}  // namespace plonte
