// The write runners: what they read, which edit and stamp they apply, and
// when they write nothing. Expected texts come from the edits themselves, so
// these tests pin the runners' own rules (trimming, defaults, had_block,
// unchanged notes), not the edits' formatting.
#include <deque>

#include "notebook/fixture.hpp"
#include "structure/structure.hpp"

namespace plonte {
namespace {

using test_support::read_file;

// Front-matter block, one open task, one done task and one plain bullet; stamping an edit of this
// note passes had_block true.
const std::string block_note = "---\ntitle: x\n---\n- [ ] task\n- [x] done\n- bullet\n";
// Heading, one open task and one bullet, with no front-matter block, so stamping an edit of it
// passes had_block false.
const std::string plain_note = "# Log\n\n- [ ] task\n- bullet\n";

// A write that replaces the file gives the path a new inode, so an equal inode before and after
// shows the file was left alone.
ino_t inode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

class RunnersTest : public test_support::ScratchTest {
protected:
    // Every test holds one lock on the notebook, with its lock folder beside the root; value()
    // throws and fails setup if the lock cannot be taken.
    void SetUp() override {
        ScratchTest::SetUp();
        lock_.emplace(lock_notebook(scratch_ + "/locks", notebook_).value());
    }
    // Drops the lock before the base class tears down.
    void TearDown() override {
        lock_.reset();
        ScratchTest::TearDown();
    }
    // NotePaths are kept in a deque, whose push_back leaves earlier elements in place, so a path
    // handed to a LockedNote keeps its address for the whole test.
    LockedNote locked(const std::string& target) {
        notes_.push_back(resolve_note_path(notebook_, target).value());
        return LockedNote(*lock_, notes_.back());
    }

    // Property names and time are fixed, so expected texts can be built with stamp_note from the
    // same stamp.
    const Stamp stamp_ = validate_stamp("created", "updated", "2024-05-17T10:00:00").value();
    // Default scope, used by every edit unless a case passes its own.
    const Scope scope_{};
    std::optional<NotebookLock> lock_;
    std::deque<NotePath> notes_;
};

// Each case rewrites a.md, so runs do not build on each other. The expected text is append_entry
// applied to the already trimmed entry: "word\n\r\n\r" must arrive as "word", and "word \n" as
// "word ".
TEST_F(RunnersTest, AppendTrimsOnlyTrailingLineBreaks) {
    struct Case {
        const char* name;
        std::string entry;
        std::string placed;
    };
    const Case cases[] = {
        {"two CR LF pairs", "word\r\n\r\n", "word"},
        {"breaks in any order", "word\n\r\n\r", "word"},
        {"trailing blank kept", "word \n", "word "},
        {"inner line feed kept", "a\nb\n", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("a.md", plain_note);
        // No seed and no stamp: the note exists and no stamp is applied, so the file must equal
        // append_entry's output exactly.
        ASSERT_TRUE(append_to_note(locked("a.md"), c.entry, std::nullopt, scope_, std::nullopt));
        EXPECT_EQ(read_file(at("a.md")), append_entry(plain_note, c.placed, scope_).value());
    }
}

TEST_F(RunnersTest, EmptyAppendFailsBeforeReading) {
    // Reading this folder would fail, so getting EmptyAppend rather than a read error shows the
    // emptiness check runs first.
    mkdir("folder.md");  // would fail to read
    // Each entry is empty once trailing line breaks are trimmed.
    for (const std::string entry : {"", "\n", "\r\n\r\n"}) {
        auto appended = append_to_note(locked("new.md"), entry, "seed", scope_, std::nullopt);
        ASSERT_FALSE(appended.has_value());
        EXPECT_EQ(appended.error().message(), "nothing to append: the text is empty");
        // Built directly, because resolution refuses a folder as a target.
        const NotePath folder{at("folder.md"), root_};
        EXPECT_TRUE(append_to_note(LockedNote(*lock_, folder), entry, std::nullopt, scope_, stamp_)
                        .error()
                        .is<NotebookError::EmptyAppend>());
    }
    // The seed was never written, although new.md was missing.
    EXPECT_FALSE(exists(at("new.md")));
}

TEST_F(RunnersTest, AppendStartsFromDefaultAndStampsWithHadBlock) {
    // A missing note reads as the seed; its block is new, so created is set.
    const std::string seed = "---\ntags: daily\n---\n# Day\n";
    // daily.md is missing, so the seed is the starting text; had_block is false even though the
    // seed carries a block, because it describes the note on disk.
    ASSERT_TRUE(append_to_note(locked("daily.md"), "first", seed, scope_, stamp_));
    EXPECT_EQ(read_file(at("daily.md")),
              stamp_note(append_entry(seed, "first", scope_).value(), false, stamp_));
    EXPECT_NE(read_file(at("daily.md")).find("created: "), std::string::npos);

    // An existing note with a block only gets its updated property.
    write("a.md", block_note);
    // The note exists, so its seed is ignored, and its own block makes had_block true, so no
    // created property is added.
    ASSERT_TRUE(append_to_note(locked("a.md"), "entry", "ignored seed", scope_, stamp_));
    EXPECT_EQ(read_file(at("a.md")),
              stamp_note(append_entry(block_note, "entry", scope_).value(), true, stamp_));
    EXPECT_EQ(read_file(at("a.md")).find("created: "), std::string::npos);

    // A structure refusal reaches the caller unchanged; the note is untouched.
    const Scope missing_heading{{"Nowhere"}, {}, BulletIndent::Tab};
    // "Nowhere" is not a heading in block_note, so append_entry refuses; the runner must pass that
    // same error on.
    auto refused = append_to_note(locked("a.md"), "x", std::nullopt, missing_heading, stamp_);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), append_entry(block_note, "x", missing_heading).error().message());
}

TEST_F(RunnersTest, CreateNote) {
    write("exists.md", "keep\n");
    const ino_t before = inode_of(at("exists.md"));
    // Creating an existing note succeeds without touching it: same text, same inode.
    ASSERT_TRUE(create_note(locked("exists.md"), "seed", stamp_));
    EXPECT_EQ(read_file(at("exists.md")), "keep\n");
    EXPECT_EQ(inode_of(at("exists.md")), before) << "an existing note is not rewritten";

    // No seed and no stamp: an empty file is made.
    ASSERT_TRUE(create_note(locked("empty.md"), std::nullopt, std::nullopt));
    EXPECT_TRUE(exists(at("empty.md")));
    EXPECT_EQ(read_file(at("empty.md")), "");

    // Stamp only: the stamped empty text, with had_block false.
    ASSERT_TRUE(create_note(locked("stamped.md"), std::nullopt, stamp_));
    EXPECT_EQ(read_file(at("stamped.md")), stamp_note("", false, stamp_));

    // A template's own block still gets the created property.
    const std::string seed = "---\ntitle: t\n---\nbody\n";
    // The template has its own block, yet had_block stays false because no note existed, so
    // created is still set.
    ASSERT_TRUE(create_note(locked("seeded.md"), seed, stamp_));
    EXPECT_EQ(read_file(at("seeded.md")), stamp_note(seed, false, stamp_));
    EXPECT_NE(read_file(at("seeded.md")).find("created: "), std::string::npos);
}

TEST_F(RunnersTest, RemoveBullet) {
    write("plain.md", plain_note);
    // The same edit through both notes shows had_block follows the note's own block: false for
    // plain.md, true for block.md.
    ASSERT_TRUE(remove_bullet_in_note(locked("plain.md"), "bullet", scope_, stamp_));
    EXPECT_EQ(read_file(at("plain.md")),
              stamp_note(remove_bullet(plain_note, "bullet", scope_).value(), false, stamp_));

    write("block.md", block_note);
    ASSERT_TRUE(remove_bullet_in_note(locked("block.md"), "bullet", scope_, stamp_));
    EXPECT_EQ(read_file(at("block.md")),
              stamp_note(remove_bullet(block_note, "bullet", scope_).value(), true, stamp_));

    // A missing note reads as empty text: the bullet is not found, nothing made.
    auto missing = remove_bullet_in_note(locked("missing.md"), "bullet", scope_, stamp_);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "no bullet matching \"bullet\"");
    EXPECT_FALSE(exists(at("missing.md")));

    // An invalid UTF-8 byte makes the read fail before any edit; the file keeps its bytes.
    write("bad.md", "- bullet \xff\n");
    EXPECT_TRUE(remove_bullet_in_note(locked("bad.md"), "bullet", scope_, std::nullopt)
                    .error()
                    .is<NotebookError::Read>());
    EXPECT_EQ(read_file(at("bad.md")), "- bullet \xff\n");
}

TEST_F(RunnersTest, SetTaskWritesOnlyAChange) {
    struct Case {
        const char* name;
        std::string match;
        bool checked;
        bool changes;
    };
    const Case cases[] = {
        {"check open task", "task", true, true},
        {"uncheck done task", "done", false, true},
        {"check done task", "done", true, false},
        {"uncheck open task", "task", false, false},
    };
    // A case that would leave the task as it is must succeed without a write: same text and same
    // inode. A changing case gets the stamped edit with had_block true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("a.md", block_note);
        const ino_t before = inode_of(at("a.md"));
        ASSERT_TRUE(set_task_in_note(locked("a.md"), c.match, scope_, c.checked, stamp_));
        if (c.changes) {
            EXPECT_EQ(
                read_file(at("a.md")),
                stamp_note(set_task_state(block_note, c.match, scope_, c.checked).value(), true, stamp_));
        } else {
            EXPECT_EQ(read_file(at("a.md")), block_note);
            EXPECT_EQ(inode_of(at("a.md")), before) << "an unchanged note is not rewritten";
        }
    }
    // As with bullets, a missing note is searched as empty text and nothing is created.
    auto missing = set_task_in_note(locked("missing.md"), "task", scope_, true, stamp_);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "no task matching \"task\"");
    EXPECT_FALSE(exists(at("missing.md")));
}

}  // namespace
}  // namespace plonte
