#include "app/tray/TrayApplication.hpp"

// The tray, which `tarnwick` without a command starts: its own program, so that the command
// line loads none of the GUI libraries.
int main(int argc, char** argv) {
    return tarnwick::tray::runTray(argc, argv);
}
