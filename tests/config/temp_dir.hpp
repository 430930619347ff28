// A scratch folder for one test, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace plonte::test_support {

class TempDirTest : public ::testing::Test {
protected:
    // Joins a name onto the scratch folder with a slash. The file need not exist.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Replaces the whole file in binary mode, so line endings are written as given. A failed write
    // records a fatal failure that names the file.
    static void write_file(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }
    // Uses lstat, so a dangling symbolic link still counts as present.
    static bool exists(const std::string& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0;
    }

    ScratchFolder scratch_{"plonte-config"};
    // Declared after scratch_, so it is built from a folder that already exists.
    std::string dir_ = scratch_.path();
};

}  // namespace plonte::test_support
