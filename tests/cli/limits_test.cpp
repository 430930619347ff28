// End-to-end runs under resource limits: running out of memory ends a command
// with one report and leaves the notebook as it was, big notes are held once,
// and deep folder trees do not exhaust a small stack.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/write_fixture.hpp"
#include "structure/markdown.hpp"

namespace plonte::cli_test {
namespace {

constexpr rlim_t mib = 1024 * 1024;

class LimitsTest : public WriteFixture {
protected:
    // A note of `size` zero bytes (valid UTF-8) that takes no disk space.
    static void make_sparse_note(const std::string& path, std::uintmax_t size) {
        write_file(path, "");
        std::filesystem::resize_file(path, size);
    }

    // Inode, size and modification time: what a rewrite would change.
    static std::tuple<ino_t, off_t, time_t, long> fingerprint(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return {st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }

    // MemAvailable of the machine, 0 when it cannot be read.
    static std::uintmax_t available_memory() {
        std::ifstream meminfo("/proc/meminfo");
        for (std::string line; std::getline(meminfo, line);) {
            std::istringstream fields(line);
            std::string key;
            std::uintmax_t kib = 0;
            if (fields >> key >> kib && key == "MemAvailable:") return kib * 1024;
        }
        return 0;
    }
};

TEST_F(LimitsTest, OutOfMemoryIsOneReportAndTheNoteStays) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
    // The limit leaves room for the big note once, not twice; the huge note,
    // in a notebook of its own, never fits.
    make_sparse_note(note_path("big.md"), 64 * mib);
    const std::string huge_notebook = root + "/huge";
    const std::string huge = huge_notebook + "/huge.md";
    make_sparse_note(huge, 20 * 1024 * mib);
    // Larger than the limit, but search reads a note in windows.
    const std::string large_notebook = root + "/large";
    make_sparse_note(large_notebook + "/large.md", 256 * mib);
    limits = {{RLIMIT_AS, 128 * mib}};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string oom = "plonte: out of memory\n";
    const Case cases[] = {
        // Reading holds a note once; searching, a window of it.
        {{"read", "big.md"}, 0, ""},
        {{"search", "absent"}, 1, ""},
        {{"read", "huge.md", "--notebook", huge_notebook}, 1, oom},
        {{"search", "absent", "--notebook", large_notebook}, 1, ""},
        {{"frontmatter", "get", "title", "huge.md", "--notebook", huge_notebook}, 1, oom},
        {{"check", "--match", "x", "huge.md", "--notebook", huge_notebook}, 1, oom},
        {{"append", "hi", "big.md"}, 1, oom},
        {{"append", "hi", "big.md", "--under", "A"}, 1, oom},
        {{"frontmatter", "set", "title", "x", "big.md"}, 1, oom},
    };
    const auto big_before = fingerprint(note_path("big.md"));
    const auto huge_before = fingerprint(huge);
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& arg : c.args) name += arg + " ";
        SCOPED_TRACE(name);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (!c.err.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(fingerprint(note_path("big.md")), big_before);
        EXPECT_EQ(fingerprint(huge), huge_before);
        EXPECT_EQ(notebook_files(), std::vector<std::string>{"big.md"});
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(huge_notebook), {}), 1);
    }
}

// A note the Markdown parser cannot take (its zeros each count 3 bytes there)
// is refused with one report before any parse, and stays as it was.
TEST_F(LimitsTest, NoteTooLargeForTheParserIsRefused) {
    const std::string head = "# H\n- [ ] t\n\n";
    const std::uintmax_t size = head.size() + (kParserBufferLimit - head.size() - 1) / 3 + 1;
    if (available_memory() < 3 * size)
        GTEST_SKIP() << "needs " << 3 * size / mib << " MiB of free memory to read the note";
    make_sparse_note(note_path("n.md"), size);
    {
        std::fstream out(note_path("n.md"), std::ios::in | std::ios::out | std::ios::binary);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    const auto before = fingerprint(note_path("n.md"));
    const RunResult r = run({"check", "--match", "t", "n.md"});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        r.err,
        "plonte: the note is too large for the Markdown parser: it would need more than 1073741823 bytes\n");
    EXPECT_EQ(fingerprint(note_path("n.md")), before);
}

TEST_F(LimitsTest, DeepFoldersUnderASmallStack) {
    std::string relative;
    for (int depth = 0; depth < 1500; ++depth) {
        relative += "d/";
        ASSERT_EQ(::mkdir(note_path(relative).c_str(), 0777), 0);
    }
    write_note(relative + "deep.md", "needle\n");
    write_note("top.md", "needle\n");
    limits = {{RLIMIT_STACK, 256 * 1024}};
    const std::string listed = relative + "deep.md\ntop.md\n";
    for (const char* command : {"list", "search"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command};
        if (args.front() == "search") args.push_back("needle");
        const RunResult r = run(args);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, listed);
        EXPECT_EQ(r.err, "");
    }
}

// Past the file-size limit a write fails like any other: one report naming
// the system's error, the note or settings file as it was, no temporary
// file left.
TEST_F(LimitsTest, FileSizeLimitFailsTheWriteAndLeavesNothing) {
    const std::string pad(200000, 'p');
    const std::string note =
        "---\ntitle: a\ntags:\n  - x\n---\n# H\n- b\n- [ ] t\n- [x] u\n- pad " + pad + "\n";
    write_note("n.md", note);
    write_note("t.md", pad + "\n");
    write_config("stamp = false\ndaily-template = \"t.md\"\n# " + pad + "\n");
    const std::string config = read_file(user_config_path());
    const std::string config_folder = home + "/.config/plonte";
    limits = {{RLIMIT_FSIZE, 100 * 1024}};
    const std::string too_large = ": File too large (os error 27)\n";
    const std::string note_temp = "plonte: cannot write " + notebook + "/.";
    const std::string config_write = "plonte: cannot write " + user_config_path() + too_large;
    struct Case {
        std::vector<std::string> args;
        std::string err_start;  // then the temporary file's hash, for a note
    };
    const Case cases[] = {
        {{"new", "--date", "2024-05-17"}, note_temp},
        {{"append", "- e", "n.md"}, note_temp},
        {{"remove", "--match", "b", "n.md"}, note_temp},
        {{"check", "--match", "t", "n.md"}, note_temp},
        {{"uncheck", "--match", "u", "n.md"}, note_temp},
        {{"frontmatter", "set", "title", "z", "n.md"}, note_temp},
        {{"frontmatter", "unset", "title", "n.md"}, note_temp},
        {{"frontmatter", "add", "tags", "y", "n.md"}, note_temp},
        {{"frontmatter", "remove", "tags", "x", "n.md"}, note_temp},
        {{"config", "set", "bullet-indent", "spaces"}, config_write},
        {{"config", "unset", "stamp"}, config_write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        EXPECT_TRUE(r.err.ends_with((c.err_start == note_temp ? ".plonte-tmp" : "") + too_large)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(read_note("n.md"), note);
        EXPECT_EQ(notebook_files(), (std::vector<std::string>{"n.md", "t.md"}));
        EXPECT_EQ(read_file(user_config_path()), config);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_folder), {}), 1);
    }
    // Nothing was left holding the lock.
    limits.clear();
    const RunResult after = run({"append", "- e", "n.md"});
    EXPECT_EQ(after.status, 0) << after.err;
}

}  // namespace
}  // namespace plonte::cli_test
