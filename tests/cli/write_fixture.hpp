// The end-to-end fixture of the writing commands: the harness's temporary
// HOME and notebook, per-user settings that name the notebook (with stamping
// off unless a test turns it on), and helpers to look at what was left on
// disk.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace plonte::cli_test {

class WriteFixture : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        write_config("stamp = false\n");
    }

    // The per-user settings: the notebook as default-notebook, then `text`.
    void write_config(const std::string& text) const {
        write_file(user_config_path(), "default-notebook = \"" + notebook + "\"\n" + text);
    }
    // The notebook's own settings; empty text removes the file.
    void write_notebook_config(const std::string& text) const {
        if (text.empty()) {
            std::filesystem::remove(notebook + "/.plonte.toml");
        } else {
            write_file(notebook + "/.plonte.toml", text);
        }
    }

    void write_note(const std::string& relative, const std::string& text) const {
        write_file(note_path(relative), text);
    }
    std::string read_note(const std::string& relative) const { return read_file(note_path(relative)); }
    void remove_note(const std::string& relative) const { std::filesystem::remove(note_path(relative)); }

    // Every file below the notebook, relative and sorted.
    std::vector<std::string> notebook_files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(notebook)) {
            if (!entry.is_directory()) {
                files.push_back(std::filesystem::relative(entry.path(), notebook).string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Unchanged after a write that wrote nothing; a replaced note has a new one.
    static ino_t inode_of(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // A write that succeeded: the note's path alone on standard output.
    void expect_path_printed(const RunResult& result, const std::string& relative) const {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, note_path(relative) + "\n");
    }
    // The note's text, or that it does not exist when `text` is null.
    void expect_note(const std::string& relative, const char* text) const {
        if (text) {
            EXPECT_EQ(read_note(relative), text);
        } else {
            EXPECT_FALSE(exists(note_path(relative)));
        }
    }
    // A failure: one report whose message starts with `message`, no output.
    static void expect_failure(const RunResult& result, const std::string& message) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("plonte: " + message)) << result.err;
    }

    RunResult run_without_home(const std::vector<std::string>& args) {
        const auto saved = env;
        env.erase("HOME");
        RunResult result = run(args);
        env = saved;
        return result;
    }
};

}  // namespace plonte::cli_test
