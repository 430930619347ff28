// Stand-in editors for the end-to-end tests: shell scripts that log the
// arguments of each run as one line of bracketed words.
#pragma once

#include <filesystem>
#include <string>

#include "support/harness.hpp"

namespace plonte::cli_test {

class EditorTest : public CliTest {
protected:
    // An executable script root/<name> that logs its arguments to editor.log,
    // prefixed with its own name, and exits with `status`.
    std::string make_editor(const std::string& name, int status = 0) const {
        const std::string path = root + "/" + name;
        write_file(path, "#!/bin/sh\nprintf '%s' '" + name + "' >> '" + log_path() +
                             "'\nprintf ' [%s]' \"$@\" >> '" + log_path() + "'\necho >> '" + log_path() +
                             "'\nexit " + std::to_string(status) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    std::string log_path() const { return root + "/editor.log"; }
    // What the editors logged so far; empty when none ran.
    std::string editor_log() const { return exists(log_path()) ? read_file(log_path()) : ""; }
};

}  // namespace plonte::cli_test
