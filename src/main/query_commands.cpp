// The commands that only look at the notebook: path, read, list and search.
// None takes the lock or writes; each prints only after its last step that
// can fail.
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <utility>
#include <vector>

#include "main/commands.hpp"
#include "main/output.hpp"
#include "main/read_target.hpp"
#include "main/settings_loading.hpp"
#include "main/text_file.hpp"
#include "notebook/notebook.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

int fail(std::string message) {
    report_error_message(std::move(message));
    return 1;
}

std::string join_root(const std::string& root, const std::string& name) {
    std::string path = root;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path += name;
    return path;
}

bool contains_bytes(std::string_view haystack, std::string_view needle) {
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// A block boundary that falls on the start of a character, so that folding
// and validating block by block equal doing it to the whole text. Four
// continuation bytes in a row are invalid anyway: validation reports them.
std::size_t block_end(std::string_view text, std::size_t start) {
    constexpr std::size_t block_size = 4 * 1024;
    if (text.size() - start <= block_size) return text.size();
    std::size_t end = start + block_size;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    return end;
}

// Appends `block` case-folded to `out`, or returns false if it is not UTF-8.
// Runs of ASCII are valid by construction, so they are lowered a word at a
// time straight into `out` with no separate validating pass; only other
// characters are decoded, checked and folded one by one.
bool fold_valid_into(std::string& out, std::string_view block) {
    std::size_t pos = 0;
    while (pos < block.size()) {
        pos += append_ascii_prefix_lowered(out, block.substr(pos));
        if (pos >= block.size()) break;
        const DecodedChar decoded = decode_utf8_at(block, pos);
        if (!decoded.valid) return false;
        case_fold_into(out, block.substr(pos, decoded.length));
        pos += decoded.length;
    }
    return true;
}

enum class NoteMatch { Yes, No, NotUtf8 };

// Whether the folded text holds the folded query. The text is validated and
// folded a block at a time while the block is still in cache; once the query
// is found the rest is only validated, in one pass. `window` holds the folded
// blocks, less what a match can no longer start in.
NoteMatch match_note(std::string_view text, std::string_view folded_query, std::string& window) {
    window.clear();
    for (std::size_t start = 0, end = 0; start < text.size(); start = end) {
        end = block_end(text, start);
        window.erase(0, window.size() - std::min(window.size(), folded_query.size() - 1));
        if (!fold_valid_into(window, text.substr(start, end - start))) return NoteMatch::NotUtf8;
        if (contains_bytes(window, folded_query))
            return is_valid_utf8(text.substr(end)) ? NoteMatch::Yes : NoteMatch::NotUtf8;
    }
    return NoteMatch::No;
}

// The note's bytes exactly as stored; an empty note prints nothing.
int print_note_contents(const std::string& path) {
    auto text = read_text_file(path);
    if (!text) return fail(cannot_read_message(path, text.error()));
    if (!text->empty()) write_stdout(*text);
    return 0;
}

}  // namespace

int run_path_command(const Command::Path& command) {
    auto note = resolve_read_target(command.target_args, command.notebook_arg.notebook);
    if (!note) return fail(std::move(note.error()));
    print_path_line(note->path);
    return 0;
}

int run_read_command(const Command::Read& command) {
    auto note = resolve_read_target(command.target_args, command.notebook_arg.notebook);
    if (!note) return fail(std::move(note.error()));
    return print_note_contents(note->path);
}

int run_list_command(const Command::List& command) {
    auto listed = list_note_names(command.notebook_arg.notebook);
    if (!listed) return fail(std::move(listed.error()));
    for (const std::string& name : listed->names) print_path_line(name);
    return 0;
}

int run_search_command(const Command::Search& command) {
    if (command.query.empty()) return fail("nothing to search for: the query is empty");
    auto listed = list_note_names(command.notebook_arg.notebook);
    if (!listed) return fail(std::move(listed.error()));
    const std::string query = case_fold(command.query);

    // One note at a time, and at most one block of it folded; both buffers
    // are reused, so memory stays near the size of the largest note.
    std::string text;
    std::string window;
    std::vector<const std::string*> matches;
    // Opening each note below the open root spares the kernel the walk down
    // the root's own path every time; the full path is the fallback.
    const FileDescriptor root(::open(listed->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& name : listed->names) {
        const auto read = root ? read_file_bytes_into(root.get(), name, text)
                               : read_file_bytes_into(AT_FDCWD, join_root(listed->root, name), text);
        if (!read) return fail(cannot_read_message(join_root(listed->root, name), read.error()));
        switch (match_note(text, query, window)) {
            case NoteMatch::Yes: matches.push_back(&name); break;
            case NoteMatch::No: break;
            case NoteMatch::NotUtf8:
                return fail(cannot_read_message(join_root(listed->root, name), FileReadError{0}));
        }
    }
    if (matches.empty()) return 1;
    for (const std::string* name : matches) print_path_line(*name);
    return 0;
}

}  // namespace plonte
