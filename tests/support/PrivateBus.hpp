#pragma once

// A session bus of the test's own: a dbus-daemon whose configuration names no service folders,
// so nothing installed on the machine (a desktop portal, a tray watcher, a settings daemon) is
// started on it behind the test's back. Only what the test itself starts owns a name there.
#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

class PrivateBus {
public:
    static constexpr const char* configuration =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <keep_umask/>\n"
        "  <listen>unix:tmpdir=/tmp</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";

    static bool available() { return program::findOnPath("dbus-daemon").has_value(); }

    // `options` for the daemon itself (its session, environment); its fd 3 is taken.
    explicit PrivateBus(ProcessOptions options = {.errors = Errors::quiet}) {
        const auto daemon = program::findOnPath("dbus-daemon");
        const std::string config = folder_.str() + "/session.conf";
        if (!daemon || !writeFile(config, configuration)) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        options.fd3 = fds[1];
        daemon_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*daemon, "--config-file=" + config, "--nofork", "--nopidfile",
                                     "--print-address=3"},
            options);
        ::close(fds[1]);
        address_ = readLine(fds[0]);
        ::close(fds[0]);
    }

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

private:
    static std::string readLine(int fd) {
        std::string line;
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, 10000) > 0) {
            char c = 0;
            if (::read(fd, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    TempDir folder_;
    std::unique_ptr<TestProcess> daemon_;
    std::string address_;
};

} // namespace tarnwick::testing
