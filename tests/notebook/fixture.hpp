// A scratch folder per test, with small helpers to lay out a notebook on disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "notebook/notebook.hpp"
#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace plonte::test_support {

// Runs `check` in a child process without root's power over permissions;
// returns whether it held there.
inline bool holds_unprivileged(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch_ + "/nb";
        std::filesystem::create_directory(root_);
        notebook_ = Notebook{root_};
    }

    std::string at(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes `text` at `relative` below the root, creating folders.
    void write(const std::string& relative, const std::string& text = "") const {
        const std::filesystem::path path = at(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void mkdir(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }
    void symlink(const std::string& target, const std::string& relative) const {
        ASSERT_EQ(::symlink(target.c_str(), at(relative).c_str()), 0) << relative;
    }

    static bool exists(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    ScratchFolder scratch_folder_{"plonte-nb"};
    std::string scratch_ = scratch_folder_.path();
    std::string root_;
    Notebook notebook_;
};

}  // namespace plonte::test_support
