// The listing: which files are notes, and their order.
#include <sys/stat.h>

#include "notebook/fixture.hpp"

namespace plonte {
namespace {

class ListingTest : public test_support::ScratchTest {};

TEST_F(ListingTest, EmptyNotebookListsNothing) {
    auto notes = list_notes(notebook_);
    ASSERT_TRUE(notes.has_value());
    EXPECT_TRUE(notes->empty());
}

TEST_F(ListingTest, KeepsRegularMdFilesInPathOrder) {
    for (const char* note : {"a.md", "a/b.md", "B.md", "b.md", "bad\xff.md", "folder.md/inner.md",
                             "sub/deep/c.md", "a-b.md", "x..md"})
        write(note);
    // Not notes.
    for (const char* other : {".hidden.md", ".dot/x.md", "upper.MD", "notes.txt", "md", "sub/.x.md",
                              ".0123456789abcdef.plonte-tmp", "sub/plain"})
        write(other);
    symlink("a.md", "link.md");
    symlink("a", "linkdir");
    symlink("gone.md", "dangling.md");
    ASSERT_EQ(::mkfifo(at("fifo.md").c_str(), 0644), 0);

    auto notes = list_notes(notebook_);
    ASSERT_TRUE(notes.has_value()) << notes.error().message();
    // Component by component as bytes: "a" before "a-b.md" and "a.md", upper
    // case before lower case.
    const std::vector<std::string> expected = {
        "B.md",          "a/b.md", "a-b.md", "a.md", "b.md", "bad\xff.md", "folder.md/inner.md",
        "sub/deep/c.md", "x..md",
    };
    EXPECT_EQ(*notes, expected);
}

}  // namespace
}  // namespace plonte
