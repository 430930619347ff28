// The notebook lock, note reads and atomic note writes, on real folders and
// across processes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "notebook/fixture.hpp"
#include "notebook/internal.hpp"

namespace plonte {
namespace {

using test_support::holds_unprivileged;
using test_support::read_file;

// Computes on its own the hash expected in lock file and temporary file names: XOR each byte in,
// then multiply, wrapping at 64 bits, printed as 16 zero-padded lower-case hex digits.
std::string expected_hex(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // The cast keeps bytes of 0x80 and above, such as 0xff, as values up to 255 rather than
        // sign-extended ones.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // 16 hex digits plus the terminating NUL.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// Drops the file-type bits and keeps permission, setuid, setgid and sticky bits, so a result
// compares directly with 0644.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class StorageTest : public test_support::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // A fixed umask makes the expected modes 0644 and 0755 hold whatever umask the runner has;
        // the old one is restored in TearDown.
        old_umask_ = ::umask(022);
        // Three levels that do not exist yet, so lock_notebook must create the whole chain.
        lock_dir_ = scratch_ + "/state/plonte/locks";
    }
    void TearDown() override {
        ::umask(old_umask_);
        ScratchTest::TearDown();
    }

    // A failed lock is reported with the library's own message.
    NotebookLock lock() {
        auto taken = lock_notebook(lock_dir_, notebook_);
        if (!taken) ADD_FAILURE() << taken.error().message();
        return std::move(*taken);
    }
    NotePath resolve(const std::string& target) {
        auto resolved = resolve_note_path(notebook_, target);
        if (!resolved) ADD_FAILURE() << resolved.error().message();
        return *resolved;
    }
    // The writer's temporary name for a note: a dot, the hash of the path relative to the root,
    // then ".plonte-tmp", placed in the note's folder; for "sub/a.md" it is sub/.<16 hex
    // digits>.plonte-tmp.
    std::string temp_name_of(const std::string& relative) {
        return "." + expected_hex(relative) + ".plonte-tmp";
    }

    mode_t old_umask_ = 0;
    std::string lock_dir_;
};

// The first value wins when absolute, with "/plonte/locks" added and a trailing slash dropped;
// otherwise an absolute second value gives "<home>/.local/state/plonte/locks". Relative or empty
// values are skipped, bytes pass through unchanged, and nothing usable gives nullopt.
TEST_F(StorageTest, LockFolderFromEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string_view> xdg;
        std::optional<std::string_view> home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"state home wins", "/s", "/h", "/s/plonte/locks"},
        {"trailing slash", "/s/", std::nullopt, "/s/plonte/locks"},
        {"relative state home ignored", "s", "/h", "/h/.local/state/plonte/locks"},
        {"empty state home ignored", "", "/h", "/h/.local/state/plonte/locks"},
        {"non-UTF-8 bytes kept", std::nullopt, "/h\xff", "/h\xff/.local/state/plonte/locks"},
        {"nothing absolute", "s", "h", std::nullopt},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(locate_lock_dir(c.xdg, c.home), c.expected);
    }
}

TEST_F(StorageTest, LockFileIsNamedByCanonicalRoot) {
    ::symlink(root_.c_str(), (scratch_ + "/alias").c_str());
    const Notebook alias = open_notebook(scratch_ + "/alias").value();
    std::string first;
    {
        NotebookLock held = lock();
        first = held.lock_file();
        // Lock file name: the hash of the canonical root, then ".lock".
        EXPECT_EQ(first, lock_dir_ + "/" + expected_hex(root_) + ".lock");
        EXPECT_TRUE(exists(first));
    }
    EXPECT_EQ(lock_notebook(lock_dir_, alias).value().lock_file(), first);

    // The hash is taken over the lossy text of the root.
    std::filesystem::create_directory(scratch_ + "/nb\xff");
    const Notebook odd = open_notebook(scratch_ + "/nb\xff").value();
    EXPECT_EQ(lock_notebook(lock_dir_, odd).value().lock_file(),
              lock_dir_ + "/" + expected_hex(scratch_ + "/nb\xef\xbf\xbd") + ".lock");

    // A regular file where the lock folder's parent must be makes folder creation fail; only the
    // message's prefix is fixed, the system text after it is not.
    write("plain-file");
    auto blocked = lock_notebook(at("plain-file") + "/locks", notebook_);
    ASSERT_FALSE(blocked.has_value());
    EXPECT_TRUE(blocked.error().message().starts_with("cannot create lock directory " + at("plain-file") +
                                                      "/locks: "));
}

// Another process opens the lock file and tries a non-blocking exclusive flock; it exits 0 only if
// it gets the lock.
TEST_F(StorageTest, LockExcludesOtherProcessesUntilReleased) {
    NotebookLock held = lock();
    const std::string file = held.lock_file();
    const auto try_lock_elsewhere = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(file.c_str(), O_RDWR);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(try_lock_elsewhere());
    { const NotebookLock released = std::move(held); }
    EXPECT_TRUE(try_lock_elsewhere());
    EXPECT_TRUE(exists(file)) << "lock files are never deleted";
}

// A LockedNote taken with another notebook's lock must abort with "internal error"; EXPECT_DEATH
// runs the constructor in a child process.
TEST_F(StorageTest, LockedNoteNeedsItsNotebooksLock) {
    std::filesystem::create_directory(scratch_ + "/other");
    const Notebook other = open_notebook(scratch_ + "/other").value();
    const NotebookLock other_lock = lock_notebook(lock_dir_, other).value();
    const NotePath note = resolve("a.md");
    EXPECT_DEATH(LockedNote(other_lock, note), "internal error");
}

TEST_F(StorageTest, ReadNoteOrDefault) {
    write("a.md", "alpha\n");
    write("bad.md", "ok \xff\n");
    mkdir("folder.md");
    const NotebookLock held = lock();
    struct Case {
        const char* name;
        std::string target;
        std::optional<std::string_view> fallback;
        std::string text;
        bool existed;
        std::string message;
    };
    // A missing note, even below missing folders, returns the fallback or "" with existed false;
    // only an existing note sets existed.
    const Case cases[] = {
        {"existing", "a.md", "seed", "alpha\n", true, ""},
        {"missing with default", "new.md", "seed", "seed", false, ""},
        {"missing without default", "new.md", std::nullopt, "", false, ""},
        {"missing folder", "no/such.md", "seed", "seed", false, ""},
        {"not UTF-8", "bad.md", std::nullopt, "", false,
         "cannot read " + at("bad.md") + ": stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotePath note = resolve(c.target);
        auto read = read_note_or_default(LockedNote(held, note), c.fallback);
        if (c.message.empty()) {
            ASSERT_TRUE(read.has_value()) << read.error().message();
            EXPECT_EQ(read->text, c.text);
            EXPECT_EQ(read->existed, c.existed);
        } else {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().message(), c.message);
        }
    }

    // A folder or a link that took the note's place after resolution.
    const NotePath moved{at("folder.md"), root_};
    EXPECT_EQ(read_note_or_default(LockedNote(held, moved), std::nullopt).error().message(),
              "cannot read " + at("folder.md") + ": Is a directory (os error 21)");
    // The note is swapped for a link to a file outside after resolution; the read must refuse the
    // link rather than return that file's text.
    std::ofstream(scratch_ + "/secret") << "secret";
    const NotePath note = resolve("a.md");
    std::filesystem::remove(at("a.md"));
    symlink(scratch_ + "/secret", "a.md");
    auto through_link = read_note_or_default(LockedNote(held, note), std::nullopt);
    // If the read wrongly succeeds, the leaked text is printed.
    ASSERT_FALSE(through_link.has_value()) << "read outside the notebook: " << through_link->text;
    EXPECT_EQ(through_link.error().message(),
              "cannot read " + at("a.md") + ": Too many levels of symbolic links (os error 40)");
}

TEST_F(StorageTest, ReadFailureOfAnUnreadableNote) {
    write("private.md", "x");
    // The scratch folder is opened to everyone so the unprivileged child can create its lock
    // folder there; the note has no permissions at all.
    std::filesystem::permissions(scratch_, std::filesystem::perms(0777));
    std::filesystem::permissions(at("private.md"), std::filesystem::perms::none);
    const std::string lock_dir = scratch_ + "/locks-of-nobody";
    const Notebook notebook = notebook_;
    const std::string expected = "cannot read " + at("private.md") + ": Permission denied (os error 13)";
    // Root ignores the missing permissions, so the check runs in a child without root's rights.
    EXPECT_TRUE(holds_unprivileged([&] {
        const NotebookLock held = lock_notebook(lock_dir, notebook).value();
        const NotePath note = resolve_note_path(notebook, "private.md").value();
        auto read = read_note_or_default(LockedNote(held, note), std::nullopt);
        return !read && read.error().message() == expected;
    }));
}

TEST_F(StorageTest, WriteCreatesNoteAndFolders) {
    const NotebookLock held = lock();
    const NotePath note = resolve("new/deeper/note.md");
    // Both missing folders are created; with umask 022 the note gets 0644 and the folders 0755.
    ASSERT_TRUE(write_note_atomically(LockedNote(held, note), "hello\n").has_value());
    EXPECT_EQ(read_file(at("new/deeper/note.md")), "hello\n");
    EXPECT_EQ(mode_of(at("new/deeper/note.md")), 0644u);
    EXPECT_EQ(mode_of(at("new/deeper")), 0755u);
    // The listing holds only the new note.
    EXPECT_EQ(list_notes(notebook_).value(), std::vector<std::string>{"new/deeper/note.md"});

    // An empty text gives an empty file.
    const NotePath empty = resolve("empty.md");
    ASSERT_TRUE(write_note_atomically(LockedNote(held, empty), "").has_value());
    EXPECT_TRUE(exists(at("empty.md")));
    EXPECT_EQ(read_file(at("empty.md")), "");
}

// The replacement must keep the old 0600 mode, the hard link still points at the old inode, and a
// leftover at the exact temporary name must be cleared before writing.
TEST_F(StorageTest, WriteReplacesKeepingModeAndClearingLeftovers) {
    write("sub/a.md", "old\n");
    std::filesystem::permissions(at("sub/a.md"), std::filesystem::perms(0600));
    ASSERT_EQ(::link(at("sub/a.md").c_str(), at("other-link.md").c_str()), 0);
    const std::string leftover = at("sub/" + temp_name_of("sub/a.md"));
    std::ofstream(leftover) << "half a note";

    const NotebookLock held = lock();
    const NotePath note = resolve("sub/a.md");
    ASSERT_TRUE(write_note_atomically(LockedNote(held, note), "new\n").has_value());
    EXPECT_EQ(read_file(at("sub/a.md")), "new\n");
    EXPECT_EQ(mode_of(at("sub/a.md")), 0600u);
    EXPECT_FALSE(exists(leftover));
    // The note is replaced by a new file, so the hard link keeps the old inode and its old text.
    EXPECT_EQ(read_file(at("other-link.md")), "old\n") << "a hard link keeps the old text";
    // Only a.md remains in sub: the leftover is gone and no temporary file stays behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(at("sub")), std::filesystem::directory_iterator()),
        1);
}

TEST_F(StorageTest, FailedWriteLeavesNoteIntact) {
    write("a.md", "old\n");
    // Something the writer cannot clear sits at the temporary name.
    mkdir(temp_name_of("a.md"));
    const NotebookLock held = lock();
    const NotePath note = resolve("a.md");
    auto written = write_note_atomically(LockedNote(held, note), "new\n");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message(),
              "cannot write " + at(temp_name_of("a.md")) + ": File exists (os error 17)");
    EXPECT_EQ(read_file(at("a.md")), "old\n");

    // A file where the note's folder should be.
    write("plain", "x");
    // Built directly so the note's folder is a regular file; the error names the path that blocks,
    // with ENOTDIR.
    const NotePath below_file{at("plain/n.md"), root_};
    EXPECT_EQ(write_note_atomically(LockedNote(held, below_file), "t").error().message(),
              "cannot write " + at("plain") + ": Not a directory (os error 20)");
}

TEST_F(StorageTest, WriteNeverLeavesTheNotebook) {
    const std::string outside = scratch_ + "/outside";
    std::filesystem::create_directory(outside);
    mkdir("sub");
    mkdir("elsewhere");
    const NotebookLock held = lock();
    const NotePath note = resolve("sub/deep/n.md");

    // The folder is replaced by a link out of the notebook after resolution.
    std::filesystem::remove(at("sub"));
    symlink(outside, "sub");
    auto escaped = write_note_atomically(LockedNote(held, note), "text");
    ASSERT_FALSE(escaped.has_value());
    EXPECT_EQ(escaped.error().message(), outside + "/deep escaped the notebook");
    EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing created outside";
    // It must refuse as well when the folder outside already exists, and write nothing into it.
    std::filesystem::create_directory(outside + "/deep");
    escaped = write_note_atomically(LockedNote(held, note), "text");
    ASSERT_FALSE(escaped.has_value());
    EXPECT_EQ(escaped.error().message(), outside + "/deep escaped the notebook");
    EXPECT_TRUE(std::filesystem::is_empty(outside + "/deep")) << "nothing written outside";

    // A link that stays inside the notebook is followed.
    std::filesystem::remove(at("sub"));
    // A relative link to a folder inside the notebook is followed, and the note lands below its
    // target.
    symlink("elsewhere", "sub");
    ASSERT_TRUE(write_note_atomically(LockedNote(held, note), "inside").has_value());
    EXPECT_EQ(read_file(at("elsewhere/deep/n.md")), "inside");

    // A note replaced by a link to a file outside: the link is replaced, the
    // file it pointed to is untouched.
    std::ofstream(outside + "/target.md") << "keep";
    write("a.md", "a");
    const NotePath linked_note = resolve("a.md");
    std::filesystem::remove(at("a.md"));
    symlink(outside + "/target.md", "a.md");
    // The link at a.md is replaced by a regular file, so the outside file keeps its text.
    ASSERT_TRUE(write_note_atomically(LockedNote(held, linked_note), "new").has_value());
    EXPECT_EQ(read_file(outside + "/target.md"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(at("a.md")));
}

// Several processes append to one note under the lock: every entry lands once.
TEST_F(StorageTest, ConcurrentAppendsUnderTheLockLoseNothing) {
    // 8 processes times 200 entries gives 1600 lines. Each entry is one locked read, append and
    // write; without the lock two writers could read the same text and one line would be lost.
    constexpr int processes = 8;
    constexpr int entries = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < entries; ++i) {
                // The lock is taken afresh for each entry and released when held leaves scope at
                // the end of the iteration. Exit codes 2 to 5 tell which step failed.
                auto held = lock_notebook(lock_dir_, notebook_);
                if (!held) ::_exit(2);
                auto note = resolve_note_path(notebook_, "log.md");
                if (!note) ::_exit(3);
                const LockedNote locked(*held, *note);
                auto old = read_note_or_default(locked, std::nullopt);
                if (!old) ::_exit(4);
                const std::string line = std::to_string(p) + "-" + std::to_string(i) + "\n";
                if (!write_note_atomically(locked, old->text + line)) ::_exit(5);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // A multiset counts duplicates: each "p-i" line must appear exactly once, and 1600 in all.
    std::multiset<std::string> lines;
    std::istringstream in(read_file(at("log.md")));
    for (std::string line; std::getline(in, line);) lines.insert(line);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(processes * entries));
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < entries; ++i)
            EXPECT_EQ(lines.count(std::to_string(p) + "-" + std::to_string(i)), 1u);
}

// Version k of a note: a header naming k, then a body that only version k has.
std::string version_text(int k) {
    // The header names k; the body is 200000 + (k % 7) * 1000 copies of one letter, 'a' + k % 26.
    // For k = 8: 201000 bytes of 'i'. Its size gives a kill a wide window mid-write, and a file
    // holding parts of two versions fails the match against version_text(k).
    return "version " + std::to_string(k) + "\n" +
           std::string(static_cast<std::size_t>(200000 + k % 7 * 1000), static_cast<char>('a' + k % 26)) +
           "\n";
}

// A writer killed at random moments leaves the old or the new note, never a
// mix, and the next write succeeds.
TEST_F(StorageTest, KilledWriterNeverTearsTheNote) {
    // Version 0 is written directly, so the first read already has a header to parse.
    write("crash.md", version_text(0));
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child writes versions without end, each under a fresh lock, so only the signal
            // stops it.
            for (int k = 1;; ++k) {
                auto held = lock_notebook(lock_dir_, notebook_);
                auto note = resolve_note_path(notebook_, "crash.md");
                if (!held || !note) ::_exit(2);
                if (!write_note_atomically(LockedNote(*held, *note), version_text(k))) ::_exit(3);
            }
        }
        // Up to 20 ms, so a kill can land at any step of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that exited on its own hit an error; it must have been killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own: " << status;

        const std::string text = read_file(at("crash.md"));
        // Reads k from the header and rebuilds that version; any torn file differs from it.
        const int k = std::atoi(text.c_str() + std::string("version ").size());
        ASSERT_EQ(text, version_text(k)) << "torn note in round " << round;
        EXPECT_EQ(list_notes(notebook_).value(), std::vector<std::string>{"crash.md"});
    }
    // The lock can be taken after the kills, because the kernel drops a killed process's flock
    // with its descriptors; the write that follows must also clear a temporary file a killed
    // writer left behind.
    const NotebookLock held = lock();
    const NotePath note = resolve("crash.md");
    ASSERT_TRUE(write_note_atomically(LockedNote(held, note), "after\n").has_value());
    EXPECT_EQ(read_file(at("crash.md")), "after\n");
    EXPECT_FALSE(exists(at(temp_name_of("crash.md"))));
}

TEST_F(StorageTest, ReadAllIntoReusesOneBufferForEverySize) {
    // Sizes around the first fill of a fresh buffer, then smaller files into
    // the grown buffer, then a pipe, whose size is unknown.
    std::string buffer;
    // One buffer serves every read, so the last 5-byte file must replace the 3 MiB left from
    // before rather than keep its tail.
    for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{16 * 1024},
                                   std::size_t{16 * 1024 + 1}, std::size_t{3 << 20}, std::size_t{5}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'x');
        // Every seventh byte varies, so a chunk read twice or shifted would not match.
        for (std::size_t k = 0; k < size; k += 7) text[k] = static_cast<char>('a' + k % 26);
        write("n.md", text);
        const FileDescriptor fd(::open(at("n.md").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(read_all_into(fd.get(), buffer).has_value());
        // Compared with == in EXPECT_TRUE, so a mismatch does not print megabytes of text.
        EXPECT_TRUE(buffer == text);
        // The big file was taken at its size, not at a doubled one.
        if (size == (3 << 20)) {
            // A buffer that had been doubled past 3 MiB would go far beyond size + 64.
            EXPECT_LT(buffer.capacity(), size + 64);
        }
    }
    // Within the pipe's buffer, so that it can be written before it is read.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const FileDescriptor reader(pipe_fds[0]);
    const std::string piped(40 * 1024, 'p');
    {
        // The writer is closed at the end of this block, so the reader sees end of file after 40
        // KiB; the pipe reports no size, so reading must go on until then.
        const FileDescriptor writer(pipe_fds[1]);
        ASSERT_EQ(::write(writer.get(), piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
    }
    std::string fresh;
    ASSERT_TRUE(read_all_into(reader.get(), fresh).has_value());
    EXPECT_TRUE(fresh == piped);
    // Reading a directory descriptor fails with EISDIR, and the buffer is left empty, not with the
    // 5 bytes from before.
    const FileDescriptor folder(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto failed = read_all_into(folder.get(), buffer);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), EISDIR);
    EXPECT_EQ(buffer, "");
}

}  // namespace
}  // namespace plonte
