// The daily seed: whether a write starts a missing daily note from the daily
// template, and the rendered template text.
#include "main/services/daily_seed.hpp"

#include <sys/stat.h>

#include "fs/fs.hpp"
#include "main/services/text_file.hpp"
#include "template/template.hpp"
#include "text/text.hpp"

namespace plonte {

namespace {

// The final name of the path without its last extension; a leading dot
// starts no extension.
std::string file_stem(std::string_view path) {
    std::string_view name = final_name(path);
    if (name == "..") return std::string();
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return display_lossy(name);
}

}  // namespace

DailySeed make_daily_seed(const Notebook& notebook, const std::optional<std::string>& daily_template,
                          bool wanted, Date date, const NotePath& note) {
    if (!daily_template || !wanted) return {DailySeed::None{}};
    // Any failure to look at the note counts as a missing note.
    struct stat info {};
    if (::stat(note.path.c_str(), &info) == 0) return {DailySeed::None{}};

    std::expected<NotePath, TargetError> template_path = resolve_note_path(notebook, *daily_template);
    if (!template_path) return {DailySeed::Failed{template_path.error().message()}};

    std::expected<std::string, FileReadError> text = read_text_file(template_path->path);
    if (!text) {
        return {DailySeed::Failed{"cannot read template " + message_text(template_path->path) + ": " +
                                  text.error().message()}};
    }

    std::expected<std::string, TemplateError> rendered =
        render_template(*text, date, now_local().time, file_stem(note.path));
    if (!rendered) return {DailySeed::Failed{rendered.error().message()}};
    return {DailySeed::Text{std::move(*rendered)}};
}

}  // namespace plonte
