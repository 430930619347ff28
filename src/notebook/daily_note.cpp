// The path of a day's daily note: a file named by the date format, in the
// daily folder when one is set.
#include "notebook/internal.hpp"
#include "notebook/notebook.hpp"

namespace plonte {

std::expected<NotePath, TargetError> resolve_daily_note(const Notebook& notebook, Date date,
                                                        std::optional<std::string_view> daily_folder,
                                                        std::string_view date_format) {
    // A "/" in the rendered date nests the note in folders.
    const std::string file_name = format_date(date_format, date) + ".md";
    if (!daily_folder) return resolve_note_path(notebook, file_name);
    return resolve_note_path(notebook, join_path(*daily_folder, file_name));
}

}  // namespace plonte
