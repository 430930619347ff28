// Failing writes under the real binary: with creating, writing, flushing or
// renaming the temporary file (or locking a settings file) made to fail by
// the preloaded shim, a note or settings file keeps every byte it had, the
// command reports the failure with status 1, and the next write goes through.
#include <algorithm>
#include <filesystem>

#include "support/harness.hpp"

namespace plonte::cli_test {
namespace {

namespace fs = std::filesystem;

struct Fault {
    std::string name;
    std::string os_text;
};

const std::vector<Fault> faults = {
    {"open", "Permission denied (os error 13)"},
    {"write", "No space left on device (os error 28)"},
    {"short-write", "No space left on device (os error 28)"},
    {"fsync", "Input/output error (os error 5)"},
    {"rename", "Invalid cross-device link (os error 18)"},
};

class WriteFaults : public CliTest {
protected:
    // The loader splits LD_PRELOAD at spaces and colons, which the build
    // folder's path may hold (a checkout in "My Projects"): the shim is
    // preloaded through a link in the scratch folder instead, whose path is
    // the temporary folder's and is checked here.
    void SetUp() override {
        CliTest::SetUp();
        shim = root + "/fault_shim.so";
        ASSERT_EQ(shim.find_first_of(" :"), std::string::npos)
            << "LD_PRELOAD cannot name the fault shim by a path with a space or colon: " << shim
            << "; set TMPDIR to a folder whose path has none";
        fs::create_symlink(PLONTE_FAULT_SHIM, shim);
    }

    RunResult run_failing(const std::string& fault, const std::vector<std::string>& args) {
        std::map<std::string, std::string> saved = env;
        env["LD_PRELOAD"] = shim;
        env["PLONTE_FAULT"] = fault;
        // Under AddressSanitizer the shim loads before the runtime.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
        RunResult result = run(args);
        env = saved;
        return result;
    }

    static void expect_reported(const RunResult& result, const Fault& fault, const std::string& path_part) {
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with("plonte: cannot write ")) << result.err;
        EXPECT_TRUE(result.err.ends_with(": " + fault.os_text + "\n")) << result.err;
        EXPECT_NE(result.err.find(path_part), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }

    static std::vector<std::string> names_in(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string shim;
};

TEST_F(WriteFaults, SettingsWriterKeepsTheFile) {
    const std::string text = "# kept as it is\nstamp = false\nbullet-indent = \"tab\"\n";
    write_file(user_config_path(), text);
    const std::vector<std::vector<std::string>> commands = {
        {"config", "set", "bullet-indent", "spaces"},
        {"config", "unset", "stamp"},
    };
    for (const Fault& fault : faults) {
        for (const auto& args : commands) {
            SCOPED_TRACE(fault.name + ": " + args[1]);
            expect_reported(run_failing(fault.name, args), fault, user_config_path());
            EXPECT_EQ(read_file(user_config_path()), text);
            // The settings writer removes its temporary file after a failure.
            EXPECT_EQ(names_in(home + "/.config/plonte"), std::vector<std::string>{"config.toml"});
        }
    }
    const RunResult result = run(commands[0]);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(user_config_path()), "# kept as it is\nstamp = false\nbullet-indent = \"spaces\"\n");
}

// A settings edit that cannot lock the file's folder writes nothing; an
// unset with nothing to remove needs no lock.
TEST_F(WriteFaults, SettingsLockFailureKeepsTheFile) {
    const std::string text = "stamp = false\n";
    write_file(user_config_path(), text);
    const std::string folder = home + "/.config/plonte";
    const std::string refused = "plonte: cannot lock " + folder + ": No locks available (os error 37)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"config", "set", "bullet-indent", "spaces"}, 1, refused},
        {{"config", "unset", "stamp"}, 1, refused},
        {{"config", "unset", "editor"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        env["PLONTE_FAULT_PATH"] = folder;
        const RunResult result = run_failing("flock", c.args);
        env.erase("PLONTE_FAULT_PATH");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(read_file(user_config_path()), text);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"config.toml"});
    }
}

TEST_F(WriteFaults, NoteWritersKeepTheNote) {
    write_file(user_config_path(), "default-notebook = \"" + notebook + "\"\nstamp = false\n");
    const std::string note = "---\nk: v\n---\n# Tasks\n\n- [ ] call\n- drop\n";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string after;  // the note once the write goes through
    };
    const std::vector<Case> cases = {
        {"append",
         {"append", "- new", "--under", "Tasks", "a.md"},
         "---\nk: v\n---\n# Tasks\n\n- [ ] call\n- drop\n- new\n"},
        {"check", {"check", "a.md", "--match", "call"}, "---\nk: v\n---\n# Tasks\n\n- [x] call\n- drop\n"},
        {"remove", {"remove", "a.md", "--match", "drop"}, "---\nk: v\n---\n# Tasks\n\n- [ ] call\n"},
        {"frontmatter set",
         {"frontmatter", "set", "k", "w", "a.md"},
         "---\nk: w\n---\n# Tasks\n\n- [ ] call\n- drop\n"},
    };
    for (const Case& c : cases) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(c.name + " with failing " + fault.name);
            write_file(note_path("a.md"), note);
            // Every step before the rename names the temporary file, the rename the note.
            expect_reported(run_failing(fault.name, c.args), fault,
                            fault.name == "rename" ? note_path("a.md") : ".plonte-tmp");
            EXPECT_EQ(read_file(note_path("a.md")), note);
            // A temporary file left behind is never listed as a note.
            EXPECT_EQ(run({"list"}).out, "a.md\n");
        }
        SCOPED_TRACE(c.name + " without a fault");
        write_file(note_path("a.md"), note);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_file(note_path("a.md")), c.after);
        EXPECT_EQ(names_in(notebook), std::vector<std::string>{"a.md"});
    }
}

TEST_F(WriteFaults, FailedFirstWriteCreatesNoNote) {
    write_file(user_config_path(), "default-notebook = \"" + notebook + "\"\n");
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        expect_reported(run_failing(fault.name, {"append", "- entry", "new.md"}), fault, notebook);
        EXPECT_FALSE(exists(note_path("new.md")));
        EXPECT_EQ(run({"list"}).out, "");
    }
}

}  // namespace
}  // namespace plonte::cli_test
