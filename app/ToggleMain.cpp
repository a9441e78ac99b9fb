#include <iostream>
#include <string>
#include <vector>

namespace tarnwick::cli {
int runToggle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
} // namespace tarnwick::cli

// `tarnwick toggle`, which speaks to the tray over Qt's local socket: its own program, so that
// the other commands start without Qt.
int main(int argc, char** argv) {
    return tarnwick::cli::runToggle({argv + 1, argv + argc}, std::cout, std::cerr);
}
