// End to end: the frontmatter subcommands, reading without the lock and
// writing through the shared write order.
#include <gtest/gtest.h>

#include <regex>

#include "cli/write_fixture.hpp"

namespace plonte::cli_test {
namespace {

using FrontmatterFixture = WriteFixture;

// Each case runs `frontmatter get` on a.md or plain.md: a list prints one item per line, and an
// empty list prints nothing yet exits 0. An absent key, a note with no block and a missing note
// all exit 1 and print nothing on either stream. The list case finds a.md through `--name A`
// rather than a path.
TEST_F(FrontmatterFixture, GetPrintsValues) {
    write_note("a.md", "---\ntitle: Hello\ntags:\n  - x\n  - y\nnone: []\n---\nbody\n");
    write_note("plain.md", "no block\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"text", {"frontmatter", "get", "title", "a.md"}, 0, "Hello\n"},
        {"list", {"frontmatter", "get", "tags", "--name", "A"}, 0, "x\ny\n"},
        {"empty list", {"frontmatter", "get", "none", "a.md"}, 0, ""},
        {"absent property", {"frontmatter", "get", "nope", "a.md"}, 1, ""},
        {"no block", {"frontmatter", "get", "title", "plain.md"}, 1, ""},
        {"missing note", {"frontmatter", "get", "title", "gone.md"}, 1, ""},
    };
    // SCOPED_TRACE tags any failed expectation with the case name, since every case shares the
    // same three assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        // Stderr stays empty even for status 1, so a lookup that finds nothing is told apart from
        // success only by the exit status.
        EXPECT_EQ(result.err, "");
    }
}

// These failures do report a message. "a:b" is refused even though gone.md does not exist, so the
// key is checked before the note is looked up.
TEST_F(FrontmatterFixture, GetFailures) {
    // Key k appears twice, which makes a lookup of k ambiguous.
    write_note("a.md", "---\nk: 1\nk: 2\n---\n");
    // The byte \xff is not valid UTF-8, so bad.md opens but fails to decode, and the message names
    // its full path.
    write_note("bad.md", "k: \xff\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"invalid key on a missing note",
         {"frontmatter", "get", "a:b", "gone.md"},
         "invalid property key \"a:b\": it contains a colon"},
        {"duplicate key", {"frontmatter", "get", "k", "a.md"}, "multiple properties named \"k\""},
        {"target leaves",
         {"frontmatter", "get", "k", "../a.md"},
         "note targets cannot leave the notebook, got \"../a.md\""},
        {"not UTF-8",
         {"frontmatter", "get", "k", "bad.md"},
         "cannot read " + note_path("bad.md") + ": stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_failure(run(c.args), c.message);
    }
}

// An unparsable notebook config does not stop get: it still prints "v".
TEST_F(FrontmatterFixture, GetIgnoresNotebookSettingsAndMissingDailyNotes) {
    write_note("a.md", "---\nk: v\n---\n");
    write_notebook_config("this is = = not toml");
    EXPECT_EQ(run({"frontmatter", "get", "k", "a.md"}).out, "v\n");
    // Clearing the notebook config keeps the broken text from affecting the daily-note half of the
    // test.
    write_notebook_config("");

    // The daily form makes no seed: the template's property is not seen.
    write_config("stamp = false\ndaily-template = \"tpl.md\"\n");
    write_note("tpl.md", "---\nk: from template\n---\n");
    // With no target the daily form is used. The daily note is absent and no seed is made from the
    // template, so its k stays unseen: status 1, both streams empty.
    const RunResult daily = run({"frontmatter", "get", "k"});
    EXPECT_EQ(daily.status, 1);
    EXPECT_EQ(daily.out, "");
    EXPECT_EQ(daily.err, "");
}

// Writing subcommands print the note's path whatever they do to it. "-v" after the key is taken as
// the value, not an option. Set on a missing note creates it with only the block, while unset and
// remove on a missing note create nothing.
TEST_F(FrontmatterFixture, WritesEditAndPrintThePath) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: the note does not exist
        std::vector<std::string> args;
        const char* after;  // nullptr: the note stays missing
    };
    const Case cases[] = {
        {"set replaces",
         "---\nk: old\n---\nbody\n",
         {"frontmatter", "set", "k", "new", "a.md"},
         "---\nk: new\n---\nbody\n"},
        {"set adds a block", "body\n", {"frontmatter", "set", "k", "-v", "a.md"}, "---\nk: -v\n---\nbody\n"},
        {"set creates the note", nullptr, {"frontmatter", "set", "k", "v", "a.md"}, "---\nk: v\n---\n"},
        {"unset", "---\nk: v\nj: w\n---\n", {"frontmatter", "unset", "k", "a.md"}, "---\nj: w\n---\n"},
        {"unset on a missing note creates nothing", nullptr, {"frontmatter", "unset", "k", "a.md"}, nullptr},
        {"add to a new list",
         "---\nk: v\n---\n",
         {"frontmatter", "add", "tags", "x", "a.md"},
         "---\nk: v\ntags:\n  - x\n---\n"},
        {"remove an item",
         "---\ntags:\n  - x\n  - y\n---\n",
         {"frontmatter", "remove", "tags", "x", "a.md"},
         "---\ntags:\n  - y\n---\n"},
        {"remove on a missing note creates nothing",
         nullptr,
         {"frontmatter", "remove", "tags", "x", "a.md"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a.md first keeps the cases independent, since earlier cases may have created
        // it.
        remove_note("a.md");
        if (c.before) write_note("a.md", c.before);
        const RunResult result = run(c.args);
        expect_path_printed(result, "a.md");
        expect_note("a.md", c.after);
    }
}

// With stamping on, four no-op edits must keep the text and the file: setting the current value,
// adding an item already listed, unsetting an absent key, and removing an absent item.
TEST_F(FrontmatterFixture, UnchangedEditWritesNothing) {
    write_config("");  // stamping on: an unchanged edit must not refresh it
    const std::string text = "---\nupdated: 2000-01-01T00:00:00\nk: v\ntags:\n  - x\n---\n";
    write_note("a.md", text);
    // The inode is kept so that a rewrite, for example by rename, is caught even when the bytes
    // come back equal.
    const ino_t inode = inode_of(note_path("a.md"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"frontmatter", "set", "k", "v", "a.md"},
          {"frontmatter", "add", "tags", "x", "a.md"},
          {"frontmatter", "unset", "nope", "a.md"},
          {"frontmatter", "remove", "tags", "nope", "a.md"}}) {
        SCOPED_TRACE(args[1]);
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, note_path("a.md") + "\n");
        EXPECT_EQ(read_note("a.md"), text);
        EXPECT_EQ(inode_of(note_path("a.md")), inode);
    }
}

// A new note gets created then updated after its own keys. An existing note changed by set gets
// only updated, with no created.
TEST_F(FrontmatterFixture, StampsNewAndChangedNotes) {
    write_config("");
    // Matches a local timestamp such as 2000-01-01T00:00:00, with no fraction or zone.
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)";
    ASSERT_EQ(run({"frontmatter", "set", "k", "v", "a.md"}).status, 0);
    EXPECT_TRUE(std::regex_match(
        read_note("a.md"), std::regex("---\nk: v\ncreated: " + stamp + "\nupdated: " + stamp + "\n---\n")))
        << read_note("a.md");

    write_note("b.md", "---\nk: v\n---\n");
    ASSERT_EQ(run({"frontmatter", "set", "k", "w", "b.md"}).status, 0);
    EXPECT_TRUE(std::regex_match(read_note("b.md"), std::regex("---\nk: w\nupdated: " + stamp + "\n---\n")))
        << read_note("b.md");
}

TEST_F(FrontmatterFixture, DailyNoteFromTemplate) {
    write_config("stamp = false\ndaily-template = \"tpl.md\"\n");
    // Both {{date}} and {{title}} should become the --date value, as the expected texts below
    // show.
    write_note("tpl.md", "---\nday: {{date}}\ntags:\n  - daily\n---\n# {{title}}\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* after;  // nullptr: not created
    };
    // Set and add create the daily note even when the result equals the seeded template. Unset
    // creates it because dropping tags changes the text. Remove of an absent item changes nothing
    // and creates nothing.
    const Case cases[] = {
        {"set creates even when unchanged",
         {"frontmatter", "set", "day", "2024-05-17"},
         "---\nday: 2024-05-17\ntags:\n  - daily\n---\n# 2024-05-17\n"},
        {"add creates even when unchanged",
         {"frontmatter", "add", "tags", "daily"},
         "---\nday: 2024-05-17\ntags:\n  - daily\n---\n# 2024-05-17\n"},
        {"unset creates when it changes",
         {"frontmatter", "unset", "tags"},
         "---\nday: 2024-05-17\n---\n# 2024-05-17\n"},
        {"remove does not create when unchanged", {"frontmatter", "remove", "tags", "nope"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_note("2024-05-17.md");
        std::vector<std::string> args = c.args;
        // Appending --date makes every case target 2024-05-17.md.
        args.insert(args.end(), {"--date", "2024-05-17"});
        const RunResult result = run(args);
        expect_path_printed(result, "2024-05-17.md");
        expect_note("2024-05-17.md", c.after);
    }

    // A broken template fails every writing subcommand on a missing note.
    write_note("tpl.md", "{{time:x}}");
    for (const char* sub : {"set", "unset", "add", "remove"}) {
        SCOPED_TRACE(sub);
        std::vector<std::string> args{"frontmatter", sub, "k"};
        // Unset takes only a key; the other three also take the value "v".
        if (std::string(sub) != "unset") args.push_back("v");
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "plonte: the template format \"x\" holds an unsupported token \"x\"\n");
    }
}

// Each refusal must leave a.md byte for byte as written. The cases are adding to a text property,
// a value holding a line break (the message escapes it as \n) and a key with a colon.
TEST_F(FrontmatterFixture, EditRefusalsLeaveTheNote) {
    const std::string text = "---\nk: v\n---\n";
    write_note("a.md", text);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"add to a text", {"frontmatter", "add", "k", "x", "a.md"}, "property \"k\" is not a list"},
        {"line break in a value",
         {"frontmatter", "set", "k", "a\nb", "a.md"},
         "property values are single lines, got \"a\\nb\""},
        {"bad key", {"frontmatter", "set", "a:b", "x", "a.md"}, "invalid property key \"a:b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_failure(run(c.args), c.message);
        EXPECT_EQ(read_note("a.md"), text);
    }
}

}  // namespace
}  // namespace plonte::cli_test
