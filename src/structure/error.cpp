// The messages of the structure refusals.
#include "structure/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

std::string quoted(std::string_view before, const std::string& text, std::string_view after) {
    std::string out(before);
    out += '"';
    out += text;
    out += '"';
    out += after;
    return out;
}

}  // namespace

std::string fmt_structure_error(const StructureError& error) {
    using Kind = StructureError::Kind;
    const std::string p = escape_text(error.prefix);
    switch (error.kind) {
        case Kind::InvalidHeading: return quoted("invalid heading ", p, ": " + error.reason);
        case Kind::InvalidBullet: return quoted("invalid bullet ", p, ": " + error.reason);
        case Kind::NoHeading: return quoted("no heading matching ", p, "");
        case Kind::MultipleHeadings: return quoted("multiple headings matching ", p, "");
        case Kind::NoBullet: return quoted("no bullet matching ", p, "");
        case Kind::MultipleBullets: return quoted("multiple bullets matching ", p, "");
        case Kind::UnclosedFence: return "the target ends inside an unclosed code fence";
        case Kind::UnclosedHtml: return "the target ends inside unclosed raw HTML";
        case Kind::BareCarriageReturn: return "the note uses bare carriage-return line endings";
        case Kind::EntryChangesStructure: return "the entry would change the structure around it";
        case Kind::NestedContent: return quoted("the bullet matching ", p, " holds nested content");
        case Kind::RemovalChangesStructure: return "the removal would change the structure around it";
        case Kind::NoTask: return quoted("no task matching ", p, "");
        case Kind::MultipleTasks: return quoted("multiple tasks matching ", p, "");
        case Kind::SharedLine:
            return quoted("the bullet matching ", p, " shares its line with another bullet");
        case Kind::TooLarge:
            return "the note is too large for the Markdown parser: it would need more than " +
                   std::to_string(kParserBufferLimit) + " bytes";
    }
    internal_error("unknown structure error");
}

std::string StructureError::message() const { return fmt_structure_error(*this); }

}  // namespace plonte
