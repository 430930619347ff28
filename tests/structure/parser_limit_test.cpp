// The size past which cmark would abort: what a text needs of its buffers,
// and the edits refusing a note or an entry beyond it before any parse. The
// big texts are views of untouched anonymous memory, which reads as zeros and
// costs no memory.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "structure/internal.hpp"
#include "structure/prepare.hpp"

namespace plonte {
namespace {

using Kind = StructureError::Kind;

TEST(ParserLimit, NeedOfAText) {
    struct Case {
        std::string text;
        std::size_t need;
    };
    const std::vector<Case> cases = {
        {"", 1},           {"a\n", 3},  // a line feed is added only after a last line without one
        {"a", 2},          {std::string(2, '\0'), 7},  // each NUL becomes U+FFFD
        {"\t\n", 6},                                   // a split tab gives up to 4 spaces, once a line
        {"\t\t\n\tx", 12}, {"a\r\n\tb\rc\t", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(parser_buffer_need(c.text), c.need);
        EXPECT_TRUE(parser_can_take(c.text));
    }
}

// A text of `head` followed by zeros, `size` bytes in all.
class ZeroText {
public:
    ZeroText(const std::string& head, std::size_t size) : size_(size) {
        void* p =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<char*>(p);
            std::memcpy(data_, head.data(), head.size());
        }
    }
    ~ZeroText() {
        if (data_ != nullptr) ::munmap(data_, size_);
    }
    ZeroText(const ZeroText&) = delete;
    ZeroText& operator=(const ZeroText&) = delete;

    bool mapped() const { return data_ != nullptr; }
    std::string_view text() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_;
};

TEST(ParserLimit, EditsRefuseANoteTheParserCannotTake) {
    const std::string head = "# H\n- [ ] t\n- b\n\n";
    // The fewest zeros after the head that take its need past the limit:
    // the head's bytes, 3 a zero and the line feed cmark adds.
    const std::size_t zeros = (kParserBufferLimit - head.size() - 1) / 3 + 1;
    ZeroText note(head, head.size() + zeros);
    if (!note.mapped()) GTEST_SKIP() << "no address space for a view of " << zeros << " zeros";
    const std::size_t need = parser_buffer_need(note.text());
    EXPECT_GT(need, kParserBufferLimit);
    EXPECT_LE(need - 3, kParserBufferLimit);
    EXPECT_FALSE(parser_can_take(note.text()));
    EXPECT_TRUE(parser_can_take(note.text().substr(0, note.text().size() - 1)));  // one zero less

    const auto refusal = [](const std::expected<std::string, StructureError>& r) {
        return r ? Kind::NoTask : r.error().kind;  // NoTask: anything but a refusal
    };
    const Scope none;
    const Scope heading{{"H"}, {}, BulletIndent::Tab};
    const Scope bullet{{}, {"b"}, BulletIndent::Tab};
    // The task edits work on a note's own buffer, which a view of this size
    // cannot be; they refuse in the preparation they share, before they look
    // for the task.
    EditMemory memory;
    const auto prepared =
        prepare_edit(memory, note.text(), none, "t", ItemContents::No, Signatures::CodeBlocksOnly);
    EXPECT_EQ(prepared ? Kind::NoTask : prepared.error().kind, Kind::TooLarge);
    EXPECT_EQ(refusal(remove_bullet(note.text(), "b", none)), Kind::TooLarge);
    EXPECT_EQ(refusal(append_entry(note.text(), "x", heading)), Kind::TooLarge);
    EXPECT_EQ(refusal(append_entry(note.text(), "x", bullet)), Kind::TooLarge);
    EXPECT_EQ(StructureError({Kind::TooLarge, {}, {}}).message(),
              "the note is too large for the Markdown parser: it would need more than 1073741823 bytes");
}

// The room an entry takes: the placed append asks for the body's need and
// the entry's together.
TEST(ParserLimit, RoomForMore) {
    EXPECT_TRUE(parser_can_take("# H\n", kParserBufferLimit - 5));
    EXPECT_FALSE(parser_can_take("# H\n", kParserBufferLimit - 4));
    EXPECT_FALSE(parser_can_take("", kParserBufferLimit + 1));
}

}  // namespace
}  // namespace plonte
