#pragma once

// A session bus of the test's own: a dbus-daemon with a configuration written here, so no
// service of the machine can be activated on it unless the test names a service folder.
#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tarnwick::testing {

class PrivateBus {
public:
    // `serviceFolder`: where the bus finds .service files to activate; none by default.
    explicit PrivateBus(std::optional<std::string> serviceFolder = std::nullopt,
                        std::vector<std::string> environment = {}) {
        const auto daemon = program::findOnPath("dbus-daemon");
        if (!daemon) return;
        std::string config =
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
            folder_.str() +
            "</listen>\n  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n    <allow send_destination=\"*\" "
            "eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n";
        if (serviceFolder) config += "  <servicedir>" + *serviceFolder + "</servicedir>\n";
        config += "</busconfig>\n";
        const std::string file = folder_.str() + "/bus.conf";
        if (!writeFile(file, config)) return;
        daemon_ =
            std::make_unique<TestProcess>(std::vector<std::string>{*daemon, "--config-file=" + file,
                                                                   "--nofork", "--print-address=1"},
                                          ProcessOptions{.environment = std::move(environment),
                                                         .output = Output::pipe,
                                                         .errors = Errors::quiet});
        if (auto line = daemon_->readLine()) address_ = *line;
    }

    bool isRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    TempDir folder_;
    std::unique_ptr<TestProcess> daemon_;
    std::string address_;
};

} // namespace tarnwick::testing
