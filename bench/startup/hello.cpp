// The baseline of the start-up benchmark: a C++ program that only prints a
// line through the standard library, so it loads libstdc++ as plonte does.
// The version comes from the header the build generates.
#include <iostream>

#include "main/cli/version.hpp"

int main() {
    std::cout << "hello " << plonte::program_version << '\n';
    return 0;
}
