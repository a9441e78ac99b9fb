#pragma once

// A session bus of the test's own: a dbus-daemon with a configuration that names no service
// folders, so nothing installed on the machine (a desktop portal, a tray watcher, a settings
// daemon) is ever activated on it behind the test's back. Only what the test itself starts
// owns a name there. Its socket lies in a folder of its own.
#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

class PrivateBus {
public:
    static bool available() { return program::findOnPath("dbus-daemon").has_value(); }

    // `options` for the daemon itself (its session, environment); its output is taken.
    explicit PrivateBus(ProcessOptions options = {.errors = Errors::quiet}) {
        const auto daemon = program::findOnPath("dbus-daemon");
        if (!daemon) return;
        const std::string config = folder_.write(
            "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:dir=" +
                folder_.str() +
                "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n");
        options.output = Output::pipe;
        daemon_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*daemon, "--config-file=" + config, "--nofork", "--nopidfile",
                                     "--print-address=1"},
            options);
        if (const auto line = daemon_->readLine()) address_ = *line;
    }

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }
    // The environment entry that points a program at this bus.
    std::string environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

private:
    TempDir folder_;
    std::unique_ptr<TestProcess> daemon_;
    std::string address_;
};

} // namespace tarnwick::testing
