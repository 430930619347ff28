// Rendering a daily template: scanning for {{...}} placeholders and
// replacing the date, time and title ones; the rest stays as written.
#include "template/internal.hpp"

namespace plonte {

std::expected<std::string, TemplateError> render_template(std::string_view template_text, Date date,
                                                          const TimeOfDay& time, std::string_view title) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = template_text.find("{{", pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = template_text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            break;
        }
        out.append(template_text.substr(pos, open - pos));
        const std::string_view inner = template_text.substr(open + 2, close - open - 2);
        const std::string_view prefix = inner.substr(0, 4);
        if (inner.find(':') == 4 && (prefix == "date" || prefix == "time")) {
            // Both prefixes see the date and the time: the pattern decides.
            if (auto rendered = render_date_pattern(inner.substr(5), date, time, out); !rendered) {
                return std::unexpected(std::move(rendered.error()));
            }
        } else if (inner == "date") {
            (void)render_date_pattern("YYYY-MM-DD", date, time, out);
        } else if (inner == "time") {
            (void)render_date_pattern("HH:mm", date, time, out);
        } else if (inner == "title") {
            out.append(title);
        } else {
            out.append(template_text.substr(open, close + 2 - open));
        }
        pos = close + 2;
    }
    out.append(template_text.substr(pos));
    return out;
}

}  // namespace plonte
