// The commands that only look at the notebook: path, read, list and search.
// None takes the lock or writes; each prints only after its last step that
// can fail.
#include <fcntl.h>
#include <string>
#include <utility>
#include <vector>

#include "fs/fs.hpp"
#include "main/commands/commands.hpp"
#include "main/services/output.hpp"
#include "main/services/read_target.hpp"
#include "main/services/settings_loading.hpp"
#include "main/services/text_file.hpp"
#include "notebook/notebook.hpp"
#include "text/search.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// Opens notes relative to the open folder that holds them, keeping the last
// folder open.
class NoteOpener {
public:
    explicit NoteOpener(const std::string& root) : root_(root) {}

    // The folder descriptor and the name to open below it.
    std::pair<int, std::string> locate(const std::string& name) {
        const std::string_view file = final_name(name);
        // The folder as the name writes it, without the "/" before the file.
        std::string_view folder = std::string_view(name).substr(0, name.size() - file.size());
        if (!folder.empty()) folder.remove_suffix(1);
        if (!open_ || folder != folder_name_) {
            folder_name_ = folder;
            open_ = true;
            folder_ = open_folder(join_path(root_, folder_name_)).value_or(FileDescriptor());
        }
        if (!folder_) return {AT_FDCWD, join_path(root_, name)};
        return {folder_.get(), std::string(file)};
    }

private:
    const std::string& root_;
    std::string folder_name_;
    bool open_ = false;
    FileDescriptor folder_;
};

struct NoteNames {
    std::string root;
    std::vector<std::string> names;  // notebook-relative, raw bytes, listing order
};

// Every note of the selected notebook; refuses names holding a line break,
// since they would break the one-name-per-line output.
std::expected<NoteNames, std::string> list_note_names(std::optional<std::string> notebook) {
    auto selected = select_notebook(std::move(notebook));
    if (!selected) return std::unexpected(std::move(selected.error()));
    auto names = list_notes(*selected);
    if (!names) return std::unexpected(names.error().message());
    for (const std::string& name : *names) {
        // Invalid bytes never decode to CR or LF, so the raw bytes can be
        // searched; the message shows the lossy text.
        if (name.find_first_of("\r\n") != std::string::npos)
            return std::unexpected("note name " + message_text(display_lossy(name), "\"", TextForm::Escaped) +
                                   " contains a line break");
    }
    return NoteNames{std::move(selected->root), std::move(*names)};
}

// The note's bytes exactly as stored; an empty note prints nothing.
int print_note_contents(const std::string& path) {
    auto text = read_text_file(path);
    if (!text) return report_error_message(cannot_read_message(path, text.error()));
    if (!text->empty()) write_stdout(*text);
    return 0;
}

}  // namespace

int run_path_command(const Command::Path& command) {
    auto note = resolve_read_target(note_target(command.target_args), command.notebook_arg.notebook);
    if (!note) return report_error_message(note.error());
    print_path_line(note->path);
    return 0;
}

int run_read_command(const Command::Read& command) {
    auto note = resolve_read_target(note_target(command.target_args), command.notebook_arg.notebook);
    if (!note) return report_error_message(note.error());
    return print_note_contents(note->path);
}

int run_list_command(const Command::List& command) {
    auto listed = list_note_names(command.notebook_arg.notebook);
    if (!listed) return report_error_message(listed.error());
    for (const std::string& name : listed->names) print_path_line(name);
    return 0;
}

int run_search_command(const Command::Search& command) {
    if (command.query.empty()) return report_error_message("nothing to search for: the query is empty");
    auto listed = list_note_names(command.notebook_arg.notebook);
    if (!listed) return report_error_message(listed.error());
    NoteSearch search(case_fold(command.query));

    // One note at a time, in windows of a fixed size, and only short stretches
    // of it folded; the buffers are reused, so memory stays near the window's
    // size whatever the size of a note.
    constexpr std::size_t window = std::size_t{1} << 20;
    std::string text;
    std::vector<const std::string*> matches;
    // Each note is opened by its last name from its open folder: the kernel
    // then looks up one name per note instead of walking the whole path
    // again. The listing is sorted, so a folder's notes come one after
    // another. Where a folder cannot be opened, the full path is used.
    NoteOpener opener(listed->root);
    for (const std::string& name : listed->names) {
        const auto [dir_fd, leaf] = opener.locate(name);
        const auto found = search_file(dir_fd, leaf, search, text, window);
        if (!found)
            return report_error_message(cannot_read_message(join_path(listed->root, name), found.error()));
        switch (*found) {
            case NoteMatch::Yes: matches.push_back(&name); break;
            case NoteMatch::No: break;
            case NoteMatch::NotUtf8:
                return report_error_message(
                    cannot_read_message(join_path(listed->root, name), FileReadError{0}));
        }
    }
    if (matches.empty()) return 1;
    for (const std::string* name : matches) print_path_line(*name);
    return 0;
}

}  // namespace plonte
