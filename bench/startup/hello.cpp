// The baseline of the start-up benchmark: a C++ program that only prints a
// line through the standard library, so it loads libstdc++ as plonte does.
#include <iostream>

int main() {
    std::cout << "hello 0.2.1\n";
    return 0;
}
