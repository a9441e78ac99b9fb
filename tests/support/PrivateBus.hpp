#pragma once

// A D-Bus daemon of the test's own, with no service folders: it holds only the names its
// clients take, and starts nothing a desktop installed on the machine.
#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tarnwick::testing {

class PrivateBus {
public:
    static bool available() { return program::findOnPath("dbus-daemon").has_value(); }

    PrivateBus() {
        const std::string config = folder_.write(
            "bus.conf", "<busconfig><type>session</type><listen>unix:path=" + folder_.str() +
                            "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        daemon_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*program::findOnPath("dbus-daemon"), "--config-file=" + config,
                                     "--nofork", "--print-address=1"},
            ProcessOptions{.output = Output::pipe, .errors = Errors::quiet});
        address_ = daemon_->readLine().value_or("");
    }

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

private:
    TempDir folder_;
    std::unique_ptr<TestProcess> daemon_;
    std::string address_;
};

} // namespace tarnwick::testing
