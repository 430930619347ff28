// The messages of the structure refusals.
#include "base/base.hpp"
#include "structure/internal.hpp"
#include "text/text.hpp"

namespace plonte {

// Builds the message for a structure refusal: the prefix is quoted and escaped once up front, even
// for kinds whose message leaves it out, and the switch then picks a fixed sentence per kind,
// appending the reason only for the invalid heading and bullet refusals.
std::string fmt_structure_error(const StructureError& error) {
    using Kind = StructureError::Kind;
    // A prefix is a command-line argument: up to 128 KiB, controls included.
    const std::string p = message_text(error.prefix, "\"", TextForm::Escaped);
    switch (error.kind) {
        case Kind::InvalidHeading: return "invalid heading " + p + ": " + error.reason;
        case Kind::InvalidBullet: return "invalid bullet " + p + ": " + error.reason;
        case Kind::NoHeading: return "no heading matching " + p;
        case Kind::MultipleHeadings: return "multiple headings matching " + p;
        case Kind::NoBullet: return "no bullet matching " + p;
        case Kind::MultipleBullets: return "multiple bullets matching " + p;
        case Kind::UnclosedFence: return "the target ends inside an unclosed code fence";
        case Kind::UnclosedHtml: return "the target ends inside unclosed raw HTML";
        case Kind::BareCarriageReturn: return "the note uses bare carriage-return line endings";
        case Kind::EntryChangesStructure: return "the entry would change the structure around it";
        case Kind::NestedContent: return "the bullet matching " + p + " holds nested content";
        case Kind::RemovalChangesStructure: return "the removal would change the structure around it";
        case Kind::NoTask: return "no task matching " + p;
        case Kind::MultipleTasks: return "multiple tasks matching " + p;
        case Kind::SharedLine: return "the bullet matching " + p + " shares its line with another bullet";
        // The limit is written as a plain decimal byte count through std::to_string, so a change
        // to kParserBufferLimit shows up here unchanged.
        case Kind::TooLarge:
            return "the note is too large for the Markdown parser: it would need more than " +
                   std::to_string(kParserBufferLimit) + " bytes";
    }
    // Reached only when the kind holds a value that none of the cases above names, since each case
    // returns.
    internal_error("unknown structure error");
}

// The same text as fmt_structure_error.
std::string StructureError::message() const { return fmt_structure_error(*this); }

}  // namespace plonte
