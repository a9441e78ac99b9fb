#include "app/tray/TrayApplication.hpp"
#include "base/AppId.hpp"

#include <string_view>

// The tray, which `tarnwick` without a command starts: its own program, so that the command
// line loads none of the GUI libraries.
int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == std::string_view(tarnwick::autostartArgument))
        return tarnwick::tray::runTray(1, argv, true);
    return tarnwick::tray::runTray(argc, argv);
}
