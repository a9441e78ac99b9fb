#include "app/cli/CommandLine.hpp"

#include <cstdio>

namespace tarnwick::cli {

int main(int, char**) {
    std::puts("tarnwick");
    return 0;
}

} // namespace tarnwick::cli
